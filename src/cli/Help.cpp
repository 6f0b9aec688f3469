/*
 * Holds the usage text for the tool and for each verb. HelpText switches on the verb, and
 * TVerb::None leaves the switch for the general text listing every verb. The operands each usage
 * line names match the counts in kVerbs in CommandLine.cpp. The options each text lists are the
 * ones ParseCommandLine accepts for that verb.
 */
#include "cli/Help.h"

namespace quenby::cli {

// Every case returns, so only TVerb::None, or a value without a case, reaches the general text
// after the switch.
std::string HelpText(TVerb verb) {
  switch (verb) {
    // One operand, STORE, as kVerbs requires; the parser allows folders no options beyond --help.
    case TVerb::Folders:
      return "usage: quenby folders STORE\n"
             "\n"
             "Prints the folders of an Outlook Express store, one a line, tab-separated:\n"
             "id, parent id, name, file name. STORE is the store folder (its folders.dbx\n"
             "is found in any case) or a folder-list file. Folders without a file of\n"
             "their own have an empty file name.\n";
    // dbx-records likewise takes only its FILE operand and --help.
    case TVerb::DbxRecords:
      return "usage: quenby dbx-records FILE.dbx\n"
             "\n"
             "Prints the message records of a folder file: a header line, then one line\n"
             "per record, tab-separated: index (the message's key), flags, body offset,\n"
             "size, received and created time (ISO 8601, UTC; empty when unknown).\n";
    // The store options listed here are those ParseCommandLine allows for every verb over a
    // collection, which also includes read and attachments.
    case TVerb::List:
      return "usage: quenby list STORE [--folder NAME] [--fields F,...] [--json]\n"
             "                  [--sort COLUMN] [--invert] [STORE OPTIONS]\n"
             "\n"
             "Prints the messages of a store as the message list holds them: a header\n"
             "line, then one line per message, tab-separated (tabs and line breaks in a\n"
             "field become spaces). Fields: key, date (sent, ISO 8601 in UTC), from, to\n"
             "(\"Name <address>\" or the address), subject, size, flags (A attachment,\n"
             "R answered, F flagged, D draft, S seen). --json prints JSON lines.\n"
             "\n"
             "STORE is a folder file (FILE.dbx), a store folder with --folder NAME, or\n"
             "a folder of message files (.eml, .msg; the key is the file name).\n"
             "Store options, also for search, show, export and speak:\n"
             "  --options DIR            an options folder whose settings apply\n"
             "  --autorus                recode Russian text in unknown charsets\n"
             "  --legacy-codepage NAME   the code page of texts without a charset\n";
    // KEY is the second operand; the parser stores it in Key for show, read, attachments and
    // speak.
    case TVerb::Show:
      return "usage: quenby show STORE KEY [--folder NAME] [STORE OPTIONS]\n"
             "\n"
             "Writes the text of the message whose key is KEY (the key field of quenby\n"
             "list), byte for byte, to standard output.\n";
    // The parser requires exactly one of --eml and --mbox here and for split-digest, and raises
    // EUsage otherwise.
    case TVerb::Export:
      return "usage: quenby export STORE (--eml DIR | --mbox FILE) [--folder NAME] [STORE "
             "OPTIONS]\n"
             "\n"
             "Writes every message of the store into DIR (created if missing) as an\n"
             ".eml file named after its subject and key; repeated names get a number.\n"
             "--mbox FILE writes them all, in the list's order, into one mailbox file\n"
             "(an old file is kept as its \".~\" backup).\n";
    // split-digest takes no --folder or store options, since it is not among the parser's verbs
    // over a collection.
    case TVerb::SplitDigest:
      return "usage: quenby split-digest FILE (--eml DIR | --mbox FILE)\n"
             "\n"
             "Cuts the digest message in FILE into its messages and prints their numbers\n"
             "and subjects, tab-separated. --eml writes each into DIR (created if missing)\n"
             "as NUMBER.eml; --mbox writes them all into one mailbox file. Reads digests\n"
             "of separator blocks, MIME digests and RFC 1153 text digests.\n";
    // The parser accepts --charset and --raw-body only while the verb is read.
    case TVerb::Read:
      return "usage: quenby read STORE KEY [--charset NAME] [--raw-body] [--folder NAME]\n"
             "                  [STORE OPTIONS]\n"
             "\n"
             "Prints the message whose key is KEY as the message pane shows it: the\n"
             "labelled header fields, an empty line, the body lines (two marks before\n"
             "each: \"> \" for a quote line, two blanks for the others), then the\n"
             "attachments with their sizes. HTML bodies are converted to text; empty\n"
             "line runs and quote marking follow the options (--options DIR).\n"
             "--charset NAME decodes every field and the body in that charset;\n"
             "--raw-body prints the decoded body as it is, without marks or filters.\n";
    // --save sets SaveDir, and RunAttachments prints the table only while SaveDir is empty.
    case TVerb::Attachments:
      return "usage: quenby attachments STORE KEY [--save DIR] [--folder NAME] [STORE OPTIONS]\n"
             "\n"
             "Prints the attachments of the message whose key is KEY: a header line,\n"
             "then name, type and decoded size, tab-separated. --save DIR writes each\n"
             "one's decoded content into DIR (created if missing) under that name: the\n"
             "file name the message gives, without any folder part, made safe.\n";
    // --voice and --wav are accepted only for speak; like every value option, an empty value
    // raises EUsage.
    case TVerb::Speak:
      return "usage: quenby speak STORE KEY [--voice NAME] [--wav FILE] [--folder NAME]\n"
             "                   [STORE OPTIONS]\n"
             "\n"
             "Reads the message whose key is KEY aloud as the explorer window does: its\n"
             "number, sender, recipients, date, subject and body, as the speech options\n"
             "choose them (those of --options DIR, else the defaults). --wav FILE writes\n"
             "the speech into a WAV file (eSpeak NG, 16-bit mono; no sound device\n"
             "needed); without it the chosen engine speaks. --voice NAME chooses the\n"
             "voice by its name in the speech engines dialog (\"eSpeak NG English (Great\n"
             "Britain)\" and the like); without it the options' engine, else English.\n";
    // QUERY is the second operand; the parser rejects one made only of blanks, tabs and line
    // breaks.
    case TVerb::Search:
      return "usage: quenby search STORE QUERY [--folder NAME] [--fields F,...] [--json]\n"
             "                    [--sort COLUMN] [--invert] [STORE OPTIONS]\n"
             "\n"
             "Prints the messages of a store that match QUERY, as quenby list does. The\n"
             "store's index (in the cache folder) is built first, or brought up to date\n"
             "for the messages that changed. QUERY: words, \"phrases\", prefix*, AND, OR,\n"
             "NOT, parentheses; from:, to:, subject: search one field; after:YYYY-MM-DD\n"
             "and before:YYYY-MM-DD bound the date sent (after: includes its day).\n";
    // None has no usage of its own, so it breaks out to the general text.
    case TVerb::None: break;
  }
  // Exit status 2 here is the status CommandLine.h gives for EUsage.
  return "usage: quenby VERB [OPTIONS] ARGS\n"
         "\n"
         "Reads the mail that other mail programs keep on disk.\n"
         "\n"
         "Verbs:\n"
         "  folders STORE              the folder tree of an Outlook Express store\n"
         "  dbx-records FILE.dbx       the raw message records of a folder file\n"
         "  list STORE                 the messages of a store\n"
         "  show STORE KEY             one message's text\n"
         "  read STORE KEY             one message as the message pane shows it\n"
         "  attachments STORE KEY [--save DIR]\n"
         "                             a message's attachments, or save them\n"
         "  search STORE QUERY         the messages that match a search\n"
         "  export STORE (--eml DIR | --mbox FILE)\n"
         "                             every message as an .eml file, or a mailbox\n"
         "  split-digest FILE (--eml DIR | --mbox FILE)\n"
         "                             the messages of a digest\n"
         "  speak STORE KEY [--wav FILE]\n"
         "                             one message read aloud, or into a WAV file\n"
         "\n"
         "Options:\n"
         "  --help       this text, or a verb's (quenby VERB --help)\n"
         "  --version    the program's version\n"
         "\n"
         "Exit status: 0 on success, 1 on a failure (the error goes to standard error),\n"
         "2 on bad usage, 3 when damaged records or messages were skipped (each with a\n"
         "warning on standard error) and the rest was read.\n";
}

}  // namespace quenby::cli
