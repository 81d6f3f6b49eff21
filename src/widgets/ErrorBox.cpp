/*
 * Reports errors in a modal stop box titled after the running executable. ShowCurrentException
 * rethrows what is in flight to get its message, and ShowErrorBox completes the text and passes it
 * to the current dialog backend.
 */
#include "widgets/ErrorBox.h"

#include "platform/AppPaths.h"
#include "platform/Win1252.h"
#include "widgets/Dialogs.h"

QString TitleFromExeName(const std::string &fileName)
{
    QString name = QString::fromStdString(std::filesystem::path(fileName).filename().string());
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ApplicationTitle()
{
    return TitleFromExeName(ExeFileName().string());
}

std::string ErrorBoxText(const std::string &message)
{
    // The cast matters where char is signed: the last byte of a UTF-8 "ß" would compare as
    // negative and the message would get no full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void ShowErrorBox(const std::string &message)
{
    TMessageBoxSetup box;
    box.title = ApplicationTitle();
    box.text = Utf8ToQString(ErrorBoxText(message));
    box.icon = TMsgIcon::Stop;
    box.buttons = {QStringLiteral("OK")};
    box.defaultButton = 0;
    box.escapeButton = 0;
    Dialogs().MessageBox(DialogOwner(nullptr), box);
}

void ShowCurrentException() noexcept
{
    try {
        try {
            // Needs an exception in flight; without one, a bare throw ends the program.
            throw;
        } catch (const std::exception &e) {
            ShowErrorBox(e.what());
        } catch (...) {
            ShowErrorBox("Unbekannter Fehler");
        }
    } catch (...) {
        // The box itself failed (no memory, say); there is nobody left to tell.
    }
}
