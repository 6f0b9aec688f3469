/*
 * Tests a message's subject, sender name and address, and recipient name and address for the text,
 * converting each from UTF-8; the first field that contains it ends the search.
 */
#include "model/mail/qt/MesgFind.h"

#include "model/mail/MesgItems.h"

namespace quenby {

bool MesgContains(const TMesgItem& item, const QString& text, Qt::CaseSensitivity cs) {
  for (const std::string_view field :
       {item.Subject(), item.FromRealName(), item.FromEMail(), item.ToRealName(), item.ToEmail()})
    if (QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())).contains(text, cs))
      return true;
  return false;
}

}  // namespace quenby
