#include "app/MailerApp.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/KindChooser.h"
#include "app/MEditForm.h"
#include "app/MailerDataModule.h"
#include "app/ManagerForm.h"
#include "app/OpenPath.h"
#include "app/QtSpeechDispatcher.h"
#include "app/Screenshot.h"
#include "app/SessionSignals.h"
#include "app/SingleInstance.h"
#include "app/StoreDialogs.h"
#include "app/TriForm.h"
#include "controls/FileError.h"
#include "controls/MessageForm.h"
#include "controls/QtOptionsDialogs.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Version.h"
#include "settings/AtcDictionary.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/IniRegistry.h"
#include "settings/LanguageKeys.h"
#include "settings/Options.h"
#include "stores/FindStoreRoot.h"

namespace quenby {

namespace {

constexpr const char* kUsage =
    "Usage: quenby-mailer [--options DIR] [--screenshot FILE] [PATH...]\n"
    "  PATH           a store to open, each in a window of its own: a .dbx file\n"
    "                 or store folder, a mailbox, a folder of message files, or\n"
    "                 a message file (.eml, .msg: in a message window)\n"
    "  --options DIR  the folder of the program's settings\n"
    "  --screenshot FILE  without a display: open one PATH, wait for its first\n"
    "                 message, save the window as a PNG picture and end\n"
    "  --help         this text\n"
    "  --version      the program's version\n";

void ShowNoStoreWindow(const std::string& path) {
  QString text = ToQString(LangText(lang::startup::NoStoreWindow));
  if (!path.empty()) text += QStringLiteral("\n") + QString::fromStdString(path);
  ShowInfo(text);
}

// The options' companions: the main data module with the shared actions
// and menus, and the store root the registry names.
TOptionsFactories ProgramCompanions(IRegistry& registry, bool speech = false) {
  TOptionsFactories factories;
  // The speech engines are probed on threads of their own (a sound device
  // or a speech daemon may never answer); a picture run needs none.
  if (speech) factories.SpeechOptions = MakeProgramSpeechOptions;
  factories.DataModule = [] { return std::make_unique<TMailerDataModule>(); };
  factories.StoreRoot = [&registry] { return FindStoreRoot(registry); };
  return factories;
}

// Offscreen, with settings and registry of its own in a temporary folder
// (the settings unless given), and without the single instance: a picture
// run never disturbs the user's running program or saved windows, and
// never waits for an answer to a dialog that nobody sees.
int RunScreenshot(int argc, char** argv, const TStartArgs& args) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TMailerApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  try {
    QTemporaryDir scratch;
    TIniRegistry registry(scratch.filePath(QStringLiteral("registry.ini")).toStdString());
    TQtOptionsDialogs dialogs;
    auto options = std::make_unique<TOptions>(registry, dialogs, ProgramCompanions(registry));
    if (!options->LocateOptionsFolder(args.OptionsDir.empty() ? scratch.path().toStdString()
                                                              : args.OptionsDir))
      return 1;
    TQtStoreDialogs storeDialogs;
    const TExplorerContext context = BuiltInExplorerContext(options.get(), &storeDialogs);
    auto manager = std::make_unique<TManagerForm>(options->OptionsFile(), options.get());
    TTriForm* window = NewExplorer(
        *manager, context, args.Paths.empty() ? ekOutlook : ExplKindOfPath(args.Paths.front()));
    if (!args.Paths.empty()) window->OpenLocation(args.Paths.front());
    const std::string failure = SaveWindowPicture(*window, args.Screenshot);
    manager->SetTerminating();
    manager.reset();
    if (!failure.empty()) {
      std::fprintf(stderr, "quenby-mailer: %s\n", failure.c_str());
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quenby-mailer: %s\n", error.what());
    return 1;
  }
}

}  // namespace

void ShowFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ECancelled&) {
  } catch (const EStreamError& error) {
    // Worded by its language text, with the file it concerns.
    ShowFileError(error.Path(), std::current_exception());
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowError(QStringLiteral("Unknown failure"));
  }
}

TMailerApplication::TMailerApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TMailerApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowFailure(std::current_exception());
    return false;
  }
}

TStartArgs ParseStartArgs(const std::vector<std::string>& args) {
  TStartArgs result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      result.Help = true;
    } else if (arg == "--version") {
      result.Version = true;
    } else if (arg == "--options") {
      if (i + 1 == args.size()) {
        result.Error = "--options needs a folder";
        return result;
      }
      result.OptionsDir = args[++i];
    } else if (arg == "--screenshot") {
      if (i + 1 == args.size()) {
        result.Error = "--screenshot needs a file";
        return result;
      }
      result.Screenshot = args[++i];
    } else if (arg.starts_with("--options=")) {
      result.OptionsDir = arg.substr(10);
    } else if (arg.starts_with("-") && arg != "-") {
      result.Error = "unknown option " + arg;
      return result;
    } else {
      result.Paths.push_back(arg);
    }
  }
  if (!result.Screenshot.empty() && result.Paths.size() > 1)
    result.Error = "--screenshot takes one PATH";
  return result;
}

int RunMailer(int argc, char** argv) {
  const TStartArgs args = ParseStartArgs(std::vector<std::string>(argv + 1, argv + argc));
  if (!args.Error.empty()) {
    std::fprintf(stderr, "quenby-mailer: %s\n%s", args.Error.c_str(), kUsage);
    return 2;
  }
  if (args.Help || args.Version) {
    if (args.Help) std::fputs(kUsage, stdout);
    if (args.Version) std::printf("quenby-mailer %s\n", ProgramVersion().c_str());
    return 0;
  }

  if (!args.Screenshot.empty()) return RunScreenshot(argc, argv, args);

  TSingleInstance instance;
  const bool first = instance.TryBecomeFirst();
  TMailerApplication app(argc, argv);
  if (!first) {
    // A later start asks the first to come forward (or open the path) and
    // ends without a window or a message, also when the first is still
    // starting and does not answer.
    if (args.Paths.empty()) instance.SendToFirst(QString());
    // The first runs in another folder: a relative path would name
    // another file there.
    for (const std::string& path : args.Paths)
      instance.SendToFirst(QString::fromStdString(AbsolutePath(path)));
    return 0;
  }
  // The manager ends the program explicitly, after the last task window.
  app.setQuitOnLastWindowClosed(false);

  try {
    TIniRegistry registry;
    TQtOptionsDialogs dialogs;
    auto options = std::make_unique<TOptions>(registry, dialogs, ProgramCompanions(registry, true));
    if (!options->LocateOptionsFolder(args.OptionsDir)) return 0;
    // Without its dictionary the program still runs: the filter finds nothing.
    GuardedFileCall(options->DictionaryFile(), [&] { PrepareAtcDictionary(*options); });

    // Caught from before the socket listens, so that a start seen by a later
    // one can always be ended cleanly; handled once the loop runs.
    std::unique_ptr<TManagerForm> manager;
    TSessionSignals sessionSignals([&] {
      if (manager) manager->SessionEnd();
      app.quit();
    });
    // Unreachable, the program still runs; the user learns why a later
    // start will not find it.
    if (!instance.Listen())
      ShowError(ToQString(FormatText(LangText(lang::startup::InstanceUnreachable),
                                     {TFormatArg(instance.Problem().toStdString())})));
    manager = std::make_unique<TManagerForm>(options->OptionsFile(), options.get());
    TQtStoreDialogs storeDialogs;
    const TExplorerContext context = BuiltInExplorerContext(options.get(), &storeDialogs);
    RegisterExplorer(*manager, context);
    RegisterMessageWindow(*manager, context);
    QObject::connect(manager.get(), &TManagerForm::LastWindowClosed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, manager.get(),
                     &TManagerForm::SetTerminating);
    QObject::connect(&instance, &TSingleInstance::ActivateRequested, manager.get(),
                     &TManagerForm::ActivateInstance);
    QObject::connect(&instance, &TSingleInstance::OpenRequested, manager.get(),
                     [&](const QString& path) {
                       if (!manager->CanShowStores())
                         ShowNoStoreWindow(path.toStdString());
                       else
                         OpenPath(*manager, context, path.toStdString());
                     });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, manager.get(),
                     [&](QSessionManager&) { manager->SessionEnd(); });

    manager->RestoreWindows();
    if (!manager->CanShowStores()) {
      // No window class can show a store: say so rather than leave an
      // invisible process behind.
      if (manager->TaskWindows().empty()) {
        ShowNoStoreWindow(args.Paths.empty() ? std::string() : args.Paths.front());
        return 0;
      }
      for (const std::string& path : args.Paths) ShowNoStoreWindow(path);
    } else if (!args.Paths.empty()) {
      for (const std::string& path : args.Paths) OpenPath(*manager, context, path);
    } else if (manager->TaskWindows().empty()) {
      // Cancelling the chooser opens the Outlook Express kind.
      NewExplorer(*manager, context, ChooseExplorerKind(ekOutlook, options->AvailableKinds()));
    }
    const int code = app.exec();
    // Windows first, then the manager, then the options, before the
    // application object.
    manager.reset();
    options.reset();
    return code;
  } catch (...) {
    ShowFailure(std::current_exception());
    return 1;
  }
}

}  // namespace quenby
