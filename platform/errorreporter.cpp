/*
 * Shows an error in a modal critical message box whose title is derived from the program's file
 * name, appending a full stop to messages that lack closing punctuation.
 */
#include "platform/errorreporter.h"

#include <QFileInfo>
#include <QMessageBox>

namespace platform {

MessageBoxReporter::MessageBoxReporter(QString title, QWidget* parent)
    : title_(std::move(title)), parent_(parent)
{
}

void MessageBoxReporter::Report(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, title_, WithFullStop(message), QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

QString WithFullStop(const QString& message)
{
    if (message.isEmpty()) return message;
    // Only characters sorting after '.' (letters, digits) earn a stop: "disk full" becomes "disk
    // full.", while "error (5)" stays as is, since ')' sorts before '.'.
    return message.back() > QLatin1Char('.') ? message + QLatin1Char('.') : message;
}

QString ApplicationTitle(const QString& programPath)
{
    const QString file = QFileInfo(programPath).fileName();
    // Keeps the name before the first dot, then lowercases all but its first character:
    // "VIEWER.EXE" gives "Viewer".
    const QString name = file.left(
        file.indexOf(QLatin1Char('.')) < 0 ? file.size() : file.indexOf(QLatin1Char('.')));
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

} // namespace platform
