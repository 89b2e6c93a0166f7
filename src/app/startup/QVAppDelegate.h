#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Brings the program from process start to its first window, in a fixed order:
//
//   applicationWillFinishLaunching   1 open the local store (stop here when it fails: the
//                                      user is told which file and why, and no logger is
//                                      ever read), 2 create the application data folder,
//                                      3 select the branding type, 4 start fetching the
//                                      firmware list;
//   applicationDidFinishLaunching    6 forget the signing retry counts ("signretry"),
//                                      7 show the start guide unless switched off;
//   startEngin (after the guide)     8 start the reachability monitor, then 9 the main
//                                      window, or with the compliance mode on 10 the
//                                      login (an administrator exists) or the dialog that
//                                      creates the first administrator.
//
// applicationWillTerminate closes the store. The collaborators come from ShellServices;
// what touches the store, the branding library and the main window goes through Hooks, so
// tests can replace them.
class QVAppDelegate
{
public:
    struct Hooks
    {
        std::function<StoreResult()> openStore;
        std::function<void()> closeStore;
        // Lists again the uploads that were pending when the last run ended (optional).
        std::function<void()> restorePendingUploads;
        std::function<void(qint64 type)> setSoftwareType;
        // Whether the store holds any account (of whatever type or state): only a store
        // without one is offered the dialog that creates the first administrator.
        std::function<StoreFetch<bool>()> hasAnyAccount;
        std::function<void()> showMainWindow;
        // Tells the user why the program cannot go on.
        std::function<void(const QString &reason)> showStartupFailure;
        // Ends the run once the event loop turns.
        std::function<void(int code)> endRun;

        // The program's own: the local store "database.db", the branding library, the main
        // window manager, the alert dialog.
        static Hooks real();
    };

    // The production deployment (HTTPS) is the one that holds; a developer may select the
    // test deployment with CORVANE_SOFTWARE_TYPE=1002 in the environment.
    static constexpr qint64 kProductionType = 1001;
    static constexpr qint64 kTestType = 1002;

    explicit QVAppDelegate(Hooks hooks = Hooks::real());

    // False when the program must stop (the store could not be opened).
    bool applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void startEngin();
    void applicationWillTerminate();
    // Closing the last window quits the program.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // The software types in the order they are set; the last one holds. `setting` is the
    // development setting's value (empty when not set).
    static QList<qint64> softwareTypeOrder(const QString &setting);
    // The application data folder, where the store and the firmware list live.
    static QString applicationFolder();

private:
    Hooks m_hooks;
};
