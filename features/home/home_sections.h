#pragma once

#include "core/models/session_data.h"
#include "core/models/staff_mobile_module.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

/// One section of the home shell: a built-in one of the fixed catalogue or one per
/// server-defined module. Immutable once made; `uid` tells two objects apart even when they
/// describe the same section (a tile built before a module reload names a section that is gone).
struct SectionConfig
{
    QString title;
    /// For a built-in section also the capability resource that must grant "read";
    /// "module:" and the slug for a module section.
    QString key;
    /// The collection the section list loads; otherwise only part of the section key.
    QString path;
    /// A Material icon name in the outlined style ("task_alt_outlined").
    QString icon;
    QString emptyMessage;
    bool quickNav = false;
    bool alwaysVisible = false;
    bool home = false;
    bool financeChild = false;
    std::optional<QString> moduleSlug = std::nullopt;
    std::optional<QString> screenType = std::nullopt;
    std::optional<StaffMobileModule> module = std::nullopt;
    quint64 uid = 0;
};

/// The fixed catalogue of built-in sections, in the shell's order, each with a fresh uid.
[[nodiscard]] std::vector<SectionConfig> homeSectionCatalogue();

/// key | path | module slug | title: what tells sections apart in the body and the visited set.
[[nodiscard]] QString sectionKey(const SectionConfig &section);

/// The outlined icon of a module's icon name; `extension_outlined` for any name not known.
[[nodiscard]] QString moduleIcon(const QString &name);
/// Whether the shell shows a section for the module: version 1 and a screen type it can build,
/// with the list or form description that screen needs.
[[nodiscard]] bool isSupportedModule(const StaffMobileModule &module);
/// The section of a supported module, with a fresh uid.
[[nodiscard]] SectionConfig moduleSection(const StaffMobileModule &module);

/// The glyph of the bundled icon font for an outlined icon name: the font draws one style only.
[[nodiscard]] QString iconGlyph(const QString &icon);

/// What the navigation shows, worked out from the sections, the session and the selection.
struct HomeNavigation
{
    std::vector<int> visible; ///< positions in the section list, in order
    int selected = 0;         ///< the position of the section shown
    std::optional<int> home;  ///< the first visible home section
    std::vector<int> quick;   ///< the quick bar's sections
    std::vector<int> drawer;  ///< the drawer's sections below the home tile
    [[nodiscard]] bool showsQuickBar() const { return quick.size() >= 2; }
};

/// Visible sections, the section shown (the one at `selectedIndex` when visible, else the first
/// visible one), the home section, and the quick bar's and the drawer's sections.
[[nodiscard]] HomeNavigation homeNavigation(const std::vector<SectionConfig> &sections,
                                            const SessionData &session, int selectedIndex);

/// Whether a change is allowed: the capability grants it and, in offline mode, it is one of the
/// creations that can wait in the outbox (creating tasks and notes, writing budgets).
[[nodiscard]] bool canMutate(const SessionData &session, bool offline, std::string_view resource,
                             std::string_view action);

/// The revisions that make a section's screen a new one.
struct HomeRevisions
{
    int dashboard = 0;
    int data = 0;
};

/// The screen a section builds: its kind, its identity (a change makes a new screen) and its
/// arguments besides the session, in order.
struct SectionScreenPlan
{
    QString screen;
    QString identity;
    std::vector<std::pair<QString, QVariant>> arguments;
    /// The screen is handed the shell's section switch.
    bool selectsSections = false;
};

/// The screen of a section, by the first matching rule of the shell's table.
[[nodiscard]] SectionScreenPlan planSectionScreen(const SectionConfig &section, const SessionData &session,
                                                  bool offline, HomeRevisions revisions);
