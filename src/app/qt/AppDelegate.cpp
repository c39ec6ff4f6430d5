/*
 * Ties the usage model to the tray item, its menu and the meter panel.
 * applicationDidFinishLaunching builds these, connects the callbacks and starts two polling
 * timers; after that, model changes flow through modelChanged to the panel's surface, the menu and
 * the panel's size. Menu picks go the other way, through perform to the model, the follower or the
 * login items. openUsageMenu records which menu is on screen, so that fresh quotas and model
 * changes can be written into it in place. The follower is optional, and without one the panel is
 * shown, hidden and sized directly.
 */
#include "app/qt/AppDelegate.h"

#include "app/QuotaRows.h"
#include "app/qt/MenuBuilder.h"
#include "app/qt/StatusIcon.h"
#include "model/MeterModel.h"
#include "model/Settings.h"
#include "panel/OrvaneLayout.h"
#include "panel/PanelOrigin.h"
#include "panel/WindowFollower.h"
#include "panel/qt/DragHost.h"
#include "panel/qt/GlassPanel.h"
#include "panel/qt/MeterView.h"
#include "platform/ApplicationActivation.h"
#include "platform/DesktopCompositor.h"
#include "platform/DesktopSettings.h"
#include "platform/LoginItems.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

namespace orvane {
namespace {

// A starting height: without a follower, followerRefreshSize replaces it with the content's
// fitting height as soon as there is one.
constexpr double panelHeight = 340;
constexpr double shadowThreshold = 0.01;

QString qtText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

AppDelegate::AppDelegate(std::shared_ptr<MeterModel> model, Services services)
    : model(std::move(model))
    , services(std::move(services))
{
}

AppDelegate::~AppDelegate() = default;

// The order counts: the widgets come first, then the callbacks that use them, then the first
// refreshes, whose results those callbacks deliver. Showing the panel is queued to the very end.
void AppDelegate::applicationDidFinishLaunching()
{
    const AppStrings strings = model->strings();
    statusItem = new QSystemTrayIcon(StatusIcon::barChart(), this);
    statusItem->setToolTip(qtText(strings.text(InterfaceText::statusTooltip)));
    // A click opens the menu, as a right-click does: the item has nothing else to offer.
    connect(statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && statusItem->contextMenu()) {
            statusItem->contextMenu()->popup(QCursor::pos());
        }
    });

    panel = std::make_unique<GlassPanel>(services.ordering, services.compositor);
    panel->setWindowTitle(QStringLiteral("orvane"));
    // The follower fades it in.
    panel->setAlphaValue(0);
    // A panel that follows a window takes the normal level; one on its own floats above the
    // others.
    panel->setLevel(*model->followsWindow ? WindowLevel::normal : WindowLevel::floating);
    panel->setFrame({100, 100, OrvaneLayout::panelWidth, panelHeight});
    meterView = new MeterView(model);
    hostingView = new DragHost(meterView);
    panel->setContentView(hostingView);
    // A saved origin replaces the 100, 100 set above; the size stays.
    if (const auto saved = Settings::panelOrigin.stored(services.defaults)) {
        panel->setFrameOrigin(PanelOrigin::parse(*saved));
    }
    // Made after the panel has its content and position, since it receives the panel by reference.
    // Without a factory the follower stays null, which the follower helpers below allow for.
    if (services.makeFollower) {
        follower = services.makeFollower(*panel, *model);
    }

    // The view owns the menu it gets, a new one per request. The weak pointer covers a request
    // that comes after this object is gone, which is answered with an empty menu.
    hostingView->contextualMenu
        = [weak = QPointer<AppDelegate>(this)] { return std::unique_ptr<QMenu>(weak ? weak->makeMenu() : new QMenu); };
    panel->onDragStart = [weak = QPointer<AppDelegate>(this)] {
        if (weak && weak->follower) {
            weak->follower->beginManualDrag();
        }
    };
    panel->onDragEnd = [weak = QPointer<AppDelegate>(this)] {
        if (weak && weak->follower) {
            weak->follower->endManualDrag();
        }
    };
    meterView->setDragTarget(panel->dragTarget());
    // Called once by hand, because the handler set next reports later changes and not the present
    // look.
    systemLookChanged();
    if (services.desktopSettings) {
        services.desktopSettings->setChangeHandler([weak = QPointer<AppDelegate>(this)] {
            if (weak) {
                weak->systemLookChanged();
                weak->model->refreshHostAppearance();
            }
        });
    }

    model->onChange = [weak = QPointer<AppDelegate>(this)] {
        if (weak) {
            weak->modelChanged();
        }
    };
    model->onAppearanceChange = [weak = QPointer<AppDelegate>(this)] {
        if (weak) {
            weak->applySurface();
        }
    };
    // Rewrites the quota rows alone, and just while a menu is open; a closed tray menu reads the
    // stored values when it next opens.
    services.quotas->onUpdate = [weak = QPointer<AppDelegate>(this)] {
        if (weak && weak->openUsageMenu) {
            weak->updateQuotaRows(*weak->openUsageMenu);
        }
    };

    // The first pass is made directly rather than left to a change callback, so that surface, tray
    // menu and size are in place before the first reads start.
    applySurface();
    updateMenu();
    followerRefreshSize();
    services.quotas->refresh();
    model->refresh();
    model->refreshHostAppearance();

    // Qt timers keep firing while a menu is open or the panel is dragged: one event loop serves all.
    connect(&viewTimer, &QTimer::timeout, this, [this] {
        model->followViewedThread(false);
        model->refreshHostAppearance();
    });
    viewTimer.start(1000);
    connect(&usageTimer, &QTimer::timeout, this, [this] { model->refresh(); });
    // Usage is refreshed every 2 s, half as often as the viewed thread and the host's look.
    usageTimer.start(2000);

    statusItem->show();
    // Queued, so it runs from the event loop after this function has returned, with the tray item
    // and the panel fully set up.
    QMetaObject::invokeMethod(
        this,
        [this] {
            activateApplication();
            panel->orderFrontRegardless();
            followerRefreshSize();
        },
        Qt::QueuedConnection);
}

void AppDelegate::applySurface()
{
    if (!panel) {
        return;
    }
    panel->setWindowTitle(QStringLiteral("orvane"));
    // A shadow only where there is a background to cast it.
    const bool shadow = *model->backgroundOpacity > shadowThreshold;
    panel->setProperty("hasShadow", shadow);
    panel->setShadow(shadow);
    // None follows the system's look.
    panel->setProperty("hostAppearance",
                       model->hostAppearance->has_value() ? QVariant(static_cast<int>(**model->hostAppearance))
                                                          : QVariant());
}

void AppDelegate::updateMenu()
{
    if (!statusItem) {
        return;
    }
    statusItem->setToolTip(qtText(model->strings().text(InterfaceText::statusTooltip)));
    // The tray menu is made once and kept; later calls leave it alone unless it is the open one.
    if (!statusMenu) {
        // Built as it opens: while it is closed nothing that it shows is read or laid out.
        statusMenu.reset(MenuBuilder::build({}, this, menuHandler()));
        // Connected before watchMenu because slots run in the order of connection: the rows must
        // exist before menuWillOpen writes the quota titles into them.
        connect(statusMenu.get(), &QMenu::aboutToShow, this, [this] { fillMenu(*statusMenu); });
        watchMenu(statusMenu.get());
        statusItem->setContextMenu(statusMenu.get());
    }
    // An open menu stays the one the user looks at, kept current in place.
    if (openUsageMenu) {
        // This may be the tray menu or the panel's right-click menu.
        fillMenu(*openUsageMenu);
    }
}

// Builds a right-click menu that belongs to the caller. Unlike the tray menu it is filled at once,
// not when it is about to show.
QMenu* AppDelegate::makeMenu()
{
    QMenu* menu = MenuBuilder::build({}, this, menuHandler());
    fillMenu(*menu);
    watchMenu(menu);
    return menu;
}

MenuBuilder::Handler AppDelegate::menuHandler()
{
    return [this](MenuAction action, const QVariant& represented) { perform(action, represented); };
}

void AppDelegate::fillMenu(QMenu& menu)
{
    MenuBuilder::update(menu, StatusMenu::rows(*model, menuInputs()));
    // Has to follow each update, since StatusMenu leaves the quota titles empty.
    updateQuotaRows(menu);
}

void AppDelegate::watchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuWillOpen(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { menuDidClose(menu); });
}

// Gathered anew for each fill, so the login status and the window targets are current. The time
// zone stays empty, which means the system's.
StatusMenu::Inputs AppDelegate::menuInputs() const
{
    StatusMenu::Inputs inputs;
    inputs.attachmentTargets = attachmentTargets();
    inputs.loginStatus = services.loginItems.status();
    inputs.installed = LoginItem::isInstalled(services.executable, services.home);
    return inputs;
}

void AppDelegate::updateQuotaRows(QMenu& menu) const
{
    const AppStrings strings = model->strings();
    for (std::size_t index = 0; index < QuotaRows::quotaSources.size(); ++index) {
        // Rows are found by tag, not by position, and a menu without the row, such as one not yet
        // filled, is passed over.
        if (QAction* row = MenuBuilder::tagged(menu, QuotaRows::quotaMenuTag + static_cast<int>(index))) {
            row->setText(qtText(services.quotas->title(index, strings)));
        }
    }
}

void AppDelegate::menuWillOpen(QMenu* menu)
{
    // Set before the refresh, so that the read's results find this menu. The refresh may decline,
    // with the last one started under 45 s ago; either way the titles are written now from the
    // stored values and again when new ones arrive.
    openUsageMenu = menu;
    services.quotas->refresh();
    updateQuotaRows(*menu);
}

void AppDelegate::menuDidClose(QMenu* menu)
{
    // Another menu may have opened before this one reports that it is hidden; its entry must then
    // stay.
    if (openUsageMenu == menu) {
        openUsageMenu = nullptr;
    }
}

void AppDelegate::modelChanged()
{
    applySurface();
    updateMenu();
    // The size is fitted in a later turn of the event loop, once the work that raised this change
    // is finished.
    QMetaObject::invokeMethod(
        this, [this] { followerRefreshSize(); }, Qt::QueuedConnection);
}

// Closing the window just hides the panel: the model records it, the menu text follows, and false
// refuses the close itself.
bool AppDelegate::windowShouldClose()
{
    model->setShowPanel(false);
    followerUpdate();
    updateMenu();
    return false;
}

// The type of the represented value decides how a pick is read. For sessions and projects,
// anything but text means the automatic choice and is passed on as none; for languages and
// windows, a value of the wrong type is ignored.
void AppDelegate::perform(MenuAction action, const QVariant& represented)
{
    const bool isText = represented.typeId() == QMetaType::QString;
    const auto text = [&] { return represented.toString().toStdString(); };
    switch (action) {
    case MenuAction::none:
        return;
    case MenuAction::selectLanguage:
        // A string that names no known language gives none here and changes nothing.
        if (const auto language = isText ? InterfaceLanguages::fromRawValue(text()) : std::nullopt) {
            model->chooseLanguage(*language);
        }
        return;
    case MenuAction::selectSession:
        model->chooseSession(isText ? std::optional(text()) : std::nullopt);
        return;
    case MenuAction::selectProject:
        model->chooseProject(isText ? std::optional(text()) : std::nullopt);
        return;
    case MenuAction::attachWindow:
        if (represented.typeId() == QMetaType::UInt) {
            attach(represented.toUInt());
        }
        return;
    case MenuAction::togglePanel:
        togglePanel();
        return;
    case MenuAction::toggleFollow:
        model->toggleFollow();
        return;
    case MenuAction::toggleVisibility:
        model->toggleVisibility();
        return;
    case MenuAction::toggleTodayPeakSpeed:
        model->toggleTodayPeakSpeed();
        return;
    case MenuAction::toggleLaunchAtLogin:
        toggleLaunchAtLogin();
        return;
    case MenuAction::openLoginItemsSettings:
        services.loginItems.openSettings();
        return;
    case MenuAction::showOpacity:
        showOpacity();
        return;
    case MenuAction::quit:
        quit();
        return;
    }
}

void AppDelegate::togglePanel()
{
    // The model changes first, because both calls below read showPanel from it or from what
    // follows it.
    model->setShowPanel(!*model->showPanel);
    updateMenu();
    followerUpdate();
}

void AppDelegate::showOpacity()
{
    model->setShowPanel(true);
    activateApplication();
    followerUpdate();
    // Raised last, after the panel has been asked to show.
    model->showingOpacity = true;
}

void AppDelegate::toggleLaunchAtLogin()
{
    const auto alert
        = LoginItem::toggle(services.loginItems, LoginItem::isInstalled(services.executable, services.home));
    // Comes before the alert, whose exec blocks this function until it is dismissed; the check
    // mark would otherwise stay stale behind it.
    updateMenu();
    if (alert) {
        showLoginItemAlert(model->strings().text(alert->message), alert->detail);
    }
}

void AppDelegate::showLoginItemAlert(const std::string& message, const std::string& detail)
{
    QMessageBox alert;
    alert.setWindowTitle(QStringLiteral("orvane"));
    alert.setText(qtText(message));
    alert.setInformativeText(qtText(detail));
    alert.addButton(qtText(model->strings().text(InterfaceText::dismiss)), QMessageBox::AcceptRole);
    alert.raise();
    alert.activateWindow();
    // Runs an event loop of its own, so the timers and callbacks set up at launch keep firing
    // while the alert is open.
    alert.exec();
}

void AppDelegate::quit()
{
    QApplication::quit();
}

// With a follower, visibility is its decision. Without one the panel obeys showPanel directly, and
// the model is told the same value so that it knows whether it is on screen.
void AppDelegate::followerUpdate()
{
    if (!panel) {
        return;
    }
    if (follower) {
        follower->update();
        return;
    }
    panel->setVisible(*model->showPanel);
    model->setPresented(*model->showPanel);
}

void AppDelegate::followerRefreshSize()
{
    if (!panel) {
        return;
    }
    if (follower) {
        follower->refreshSize();
    } else if (const auto height = panel->fittingContentHeight()) {
        panel->setContentSize({OrvaneLayout::panelWidth, *height});
    }
}

// Without a follower this is an empty list, which the menu treats like none.
std::vector<AttachmentTarget> AppDelegate::attachmentTargets() const
{
    return follower ? follower->attachmentTargets() : std::vector<AttachmentTarget>();
}

void AppDelegate::attach(std::uint32_t window)
{
    if (follower) {
        follower->attach(window);
    }
}

void AppDelegate::activateApplication()
{
    if (services.activation) {
        services.activation->activateOwnApplication();
    }
}

// Passes the desktop's dark look and reduced motion to the meter view. Without desktop settings
// the view keeps what it has.
void AppDelegate::systemLookChanged()
{
    if (meterView && services.desktopSettings) {
        meterView->setSystemAppearance(services.desktopSettings->darkAppearance());
        meterView->setReduceMotion(services.desktopSettings->reduceMotion());
    }
}

} // namespace orvane
