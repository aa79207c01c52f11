import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The entry of a card: when first shown it fades in while rising into place (ease-out cubic),
// or it shows at once when the platform asks for no animations. Its child sets its own width.
Item {
    id: root

    default property alias content: holder.data
    /// 0 at the start of the entry, 1 once in place.
    /// Shows in place at once: this entry has played before (a delegate made again by scrolling).
    property bool played: false
    property real progress: PlatformFeedback.animationsEnabled && !played ? 0 : 1
    readonly property bool animating: entry.running

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        objectName: "entryHolder"
        width: parent.width
        height: parent.height
        opacity: root.progress
        transform: Translate { y: (1 - root.progress) * OperationVisuals.entryRise }
    }

    NumberAnimation {
        id: entry
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: OperationVisuals.entryDuration
        easing.type: Easing.OutCubic
    }

    Component.onCompleted: {
        if (PlatformFeedback.animationsEnabled && !played)
            entry.start()
    }
}
