import QtQuick
import QtQuick.Controls

// The toolkit's entry with its own label: harmless alone, refused where it gets server text.
MenuItem {}
