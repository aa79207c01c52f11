import QtQuick

BareMenuItem {}
