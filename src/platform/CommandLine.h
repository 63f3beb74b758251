#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Splits an installation's command line (shutdown_command, restart_command,
// help_viewer, spreadsheet_program) into the program and its arguments, by
// one rule, the one the README states:
//
// - blanks (spaces and tabs) separate words; a run of them counts as one;
// - 'single quotes' group what they hold literally, blanks and backslashes
//   included;
// - "double quotes" group what they hold; inside them \" stands for " and
//   \\ for \, and any other backslash is kept as it is;
// - outside quotes a backslash takes the character after it literally
//   (\  is a blank inside a word, \' a quote);
// - quoted and unquoted parts that touch make one word ("a b"c is `a bc`);
//   "" and '' make an empty word.
//
// Nothing else is special: no variables, no globbing, no redirection, no
// shell. A quote left open or a backslash at the end leaves the line
// unreadable: the result is empty and `error`, when given, says why.
QStringList SplitCommandLine(const QString &line, QString *error = nullptr);

} // namespace platform
