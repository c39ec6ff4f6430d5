#pragma once

#include "app/LoginItem.h"
#include "app/MenuRow.h"
#include "app/StatusMenu.h"
#include "app/qt/MenuBuilder.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

class QSystemTrayIcon;
class QVariant;

namespace orvane {

class ApplicationActivation;
class DesktopCompositor;
class DesktopSettings;
class DragHost;
class GlassPanel;
class LoginItems;
class MeterModel;
class MeterView;
class WindowFollower;
class WindowOrdering;
class QuotaRows;
class UserDefaults;

// The application's delegate: the tray item and its menu, the panel, the two timers, the quota
// rows and launch at login. Lives for the whole run; main thread only.
class AppDelegate final : public QObject
{
public:
    struct Services
    {
        UserDefaults& defaults;
        LoginItems& loginItems;
        std::shared_ptr<QuotaRows> quotas;
        // The running executable and the home folder decide whether this copy is installed.
        std::filesystem::path executable;
        std::filesystem::path home;
        // The desktop's look and motion for a panel that follows the system; none offscreen.
        DesktopSettings* desktopSettings = nullptr;
        // The X11 services of the panel window; none offscreen, where Qt orders it.
        WindowOrdering* ordering = nullptr;
        DesktopCompositor* compositor = nullptr;
        // Brings this program forward; none offscreen.
        ApplicationActivation* activation = nullptr;
        // Makes the follower that docks the panel; unset, the panel only shows and hides.
        std::function<std::unique_ptr<WindowFollower>(GlassPanel&, MeterModel&)> makeFollower;
    };

    AppDelegate(std::shared_ptr<MeterModel> model, Services services);
    ~AppDelegate() override;

    // The launch sequence: tray item, panel, callbacks, first refreshes, timers.
    void applicationDidFinishLaunching();

    void applySurface();
    // Refreshes the tray item's texts and the rows of an open menu; a closed one is filled as it opens.
    void updateMenu();
    // The status menu, afresh from the model; the caller owns it.
    QMenu* makeMenu();
    // Rewrites the three quota rows of this menu.
    void updateQuotaRows(QMenu& menu) const;

    // Closing the panel only hides it.
    bool windowShouldClose();

    // Menu actions.
    void perform(MenuAction action, const QVariant& represented);
    void togglePanel();
    void showOpacity();
    void toggleLaunchAtLogin();
    void quit();

    const std::shared_ptr<MeterModel> model;
    // Top-level windows have no parent to own them.
    std::unique_ptr<GlassPanel> panel;
    DragHost* hostingView = nullptr;
    MeterView* meterView = nullptr;
    // Goes before the panel it moves.
    std::unique_ptr<WindowFollower> follower;
    QSystemTrayIcon* statusItem = nullptr;
    QTimer usageTimer;
    QTimer viewTimer;

private:
    MenuBuilder::Handler menuHandler();
    // The rows of the status menu as the model and the desktop stand now.
    void fillMenu(QMenu& menu);
    void watchMenu(QMenu* menu);
    void menuWillOpen(QMenu* menu);
    void menuDidClose(QMenu* menu);
    void modelChanged();
    // Hands the desktop's look and motion setting to the meter view.
    void systemLookChanged();
    void showLoginItemAlert(const std::string& message, const std::string& detail);
    StatusMenu::Inputs menuInputs() const;

    // The follower's steps; without a follower the panel shows or hides by the model.
    void followerUpdate();
    void followerRefreshSize();
    std::vector<AttachmentTarget> attachmentTargets() const;
    void activateApplication();
    void attach(std::uint32_t window);

    Services services;
    // The tray item's menu; the tray does not own it.
    std::unique_ptr<QMenu> statusMenu;
    QPointer<QMenu> openUsageMenu;
};

} // namespace orvane
