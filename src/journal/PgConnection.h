#pragma once

#include <QString>

namespace varnook {

/// A libpq connection URL ("postgresql://shop@server:5433/journal?sslmode=require") as the
/// keyword=value pairs Qt's QPSQL driver passes on (it reads no URL); any other text as it is.
/// The user, hosts (a unix socket's folder percent-encoded, or ?host=), ports, database and query
/// parameters become keywords as libpq reads them, each value quoted. A URL libpq would not
/// read gives an empty text and why in error.
QString pgKeywordString(const QString& connection, QString* error);

}  // namespace varnook
