#pragma once

#include <QString>
#include <QStringList>

namespace varnook {

/// A message for the user: the windows show it in a box, the command line prints it.
struct UserMessage {
    enum class Kind { Information, Warning, Error };
    Kind kind = Kind::Warning;
    QString title;
    QString text;
    /// A list that goes with the text (a job's errors): shown scrollable, never in the box itself.
    QStringList details = {};
};

}  // namespace varnook
