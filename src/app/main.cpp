// Start-up: the application, the settings file's place, the main window, a recording named on the
// command line, and the general error display for errors that escape a handler.

#include <QApplication>
#include <exception>

#include "app/MainForm.h"
#include "app/SettingsPath.h"
#include "platform/gui/UserPrompts.h"

namespace {

class Application : public QApplication {
public:
    Application(int& argc, char** argv, velmora::UserPrompts& prompts) : QApplication(argc, argv), prompts_(prompts) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            prompts_.Error(activeWindow(), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            prompts_.Error(activeWindow(), QStringLiteral("Unknown error"));
        }
        return false;
    }

private:
    velmora::UserPrompts& prompts_;
};

}  // namespace

int main(int argc, char** argv) {
    velmora::DesktopPrompts prompts;
    Application app(argc, argv, prompts);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));

    const velmora::StartArguments args = velmora::ParseStartArguments(QApplication::arguments());
    velmora::TMainFrm window(prompts);
    window.SetSettingsPath(args.settingsPath.isEmpty()
                               ? velmora::DefaultSettingsPath(QApplication::applicationDirPath())
                               : args.settingsPath);
    window.SetCommandLineTail(args.tail);
    window.show();
    return QApplication::exec();
}
