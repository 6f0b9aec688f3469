#pragma once
// The file dialogs of the explorer window, behind a seam tests replace.

#include <QString>
#include <string>

class QWidget;

namespace quenby {

class IStoreDialogs {
 public:
  virtual ~IStoreDialogs() = default;
  // An empty result: cancelled. filter: Qt's "Name (*.a *.b)" form.
  virtual QString OpenFile(QWidget* parent, const QString& title, const QString& filter,
                           const QString& initial) = 0;
  // defaultSuffix (no dot; may be empty) is added to a name typed without
  // any extension before the dialog asks whether to replace an existing
  // file, so the question is about the name returned.
  virtual QString SaveFile(QWidget* parent, const QString& title, const QString& filter,
                           const QString& initial, const QString& defaultSuffix) = 0;
};

// Qt's own dialogs, which match the filter's patterns without regard to case.
class TQtStoreDialogs : public IStoreDialogs {
 public:
  QString OpenFile(QWidget* parent, const QString& title, const QString& filter,
                   const QString& initial) override;
  // Choosing another filter makes its first extension the default suffix.
  QString SaveFile(QWidget* parent, const QString& title, const QString& filter,
                   const QString& initial, const QString& defaultSuffix) override;
};

// The first extension of one filter, "Text files (*.txt)" gives "txt";
// empty for a pattern that is no plain extension, as in "All files (*)".
QString FilterSuffix(const QString& filter);

// Where a save dialog starts when the window has no folder of its own yet:
// the documents folder, else home. Never Qt's last visited folder, which at
// first start is the program's settings folder.
QString DefaultSaveFolder();
// Where an open dialog starts when the window shows no store or file yet:
// the user's home, not Qt's last visited folder.
QString DefaultOpenFolder();

// The name an export writes: ".mbox" and ".mbx" (any case) stay, any other
// name gets ".mbox" appended, so that no part of the chosen name is lost.
QString MailboxExportName(const QString& chosen);

// Asks whether an existing file the save dialog did not name (it got an
// extension after the dialog's own question) may be replaced.
bool MayReplaceFile(const std::string& path);

}  // namespace quenby
