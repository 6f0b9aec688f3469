/*
 * Provides the explorer's file dialogs and the helpers around them. OpenFile uses Qt's static
 * call. SaveFile runs its own QFileDialog so it can update the default suffix when the user picks
 * another filter, using FilterSuffix. The other functions choose starting folders, settle the
 * export file name, and ask before replacing a file.
 */
#include "app/StoreDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "controls/MessageForm.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"

namespace quenby {

QString TQtStoreDialogs::OpenFile(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& initial) {
  // Qt's non-native dialog in both calls, so open and save look and behave alike.
  return QFileDialog::getOpenFileName(parent, title, initial, filter, nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

QString TQtStoreDialogs::SaveFile(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& initial, const QString& defaultSuffix) {
  QFileDialog dialog(parent, title, initial, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  // The dialog is the connection's context, so the lambda, which holds the dialog by reference,
  // cannot run after the dialog is gone.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, defaultSuffix](const QString& chosen) {
                     const QString suffix = FilterSuffix(chosen);
                     // Example: "Text files (*.txt)" gives "txt"; "All files (*)" gives nothing,
                     // so the caller's defaultSuffix comes back.
                     dialog.setDefaultSuffix(suffix.isEmpty() ? defaultSuffix : suffix);
                   });
  if (dialog.exec() != QDialog::Accepted) return {};
  // value(0) gives an empty string when no file is selected.
  return dialog.selectedFiles().value(0);
}

QString FilterSuffix(const QString& filter) {
  // Needs "(*." directly, then characters other than space, *, ?, ., brackets or parentheses, then
  // a space or ")". "Mail (*.mbox *.eml)" gives "mbox"; "(*.tar.gz)" does not match, so the result
  // is empty.
  static const QRegularExpression pattern(QStringLiteral(R"(\(\*\.([^\s*?.()\[\]]+)[\s)])"));
  return pattern.match(filter).captured(1);
}

QString DefaultSaveFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to home when the documents location is empty or is not an existing folder.
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString DefaultOpenFolder() {
  return QDir::homePath();
}

QString MailboxExportName(const QString& chosen) {
  const QString suffix = QFileInfo(chosen).suffix().toLower();
  // Example: "box.MBX" is kept as it is; "box.txt" becomes "box.txt.mbox".
  if (suffix == QLatin1String("mbox") || suffix == QLatin1String("mbx")) return chosen;
  return chosen + QStringLiteral(".mbox");
}

bool MayReplaceFile(const std::string& path) {
  const QFileInfo file(QString::fromStdString(path));
  // Only Yes allows the replace; closing the question any other way refuses it.
  return MessageDialog(ToQString(FormatText(LangText(lang::para_copier::FileExists),
                                            {TFormatArg(file.fileName().toStdU16String()),
                                             TFormatArg(file.absolutePath().toStdU16String())})),
                       TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}) == mrYes;
}

}  // namespace quenby
