#include "model/mail/qt/MesgFind.h"

#include "model/mail/MesgItems.h"

namespace quenby {

bool MesgContains(const TMesgItem& item, const QString& text, Qt::CaseSensitivity cs) {
  for (const std::string* field :
       {&item.Subject, &item.FromRealName, &item.FromEMail, &item.ToRealName, &item.ToEmail})
    if (QString::fromStdString(*field).contains(text, cs)) return true;
  return false;
}

}  // namespace quenby
