/*
 * Turns a PostgreSQL connection URL into space-separated keyword='value' pairs; any other text is
 * returned as it came. The URL is taken apart in a fixed order: the query is cut off first, then
 * the user, the host list and the database are read from what remains. Separators are looked for
 * while the text is still percent-encoded and each part is decoded only afterwards, so an encoded
 * '/', ':' or '@' never splits it. The first part that cannot be read ends the work with an empty
 * text, and the pairs gathered so far are dropped.
 */
#include "journal/PgConnection.h"

#include <QStringList>
#include <algorithm>

namespace varnook {

namespace {

/// A %XX-encoded part of a URL, decoded as UTF-8; false for a bad or a NUL escape (libpq refuses
/// both).
bool percentDecoded(const QString& part, QString& decoded) {
    // Bytes are gathered first and decoded together at the end, because one character may span
    // several escapes: "%C3%A9" is two bytes but one letter.
    QByteArray bytes;
    const QByteArray in = part.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            bytes += in[i];
            continue;
        }
        bool ok = false;
        // An escape cut short, such as "%4" at the end, leaves ok false and is refused below.
        const int value = i + 2 < in.size() ? in.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (!ok || value == 0) return false;
        bytes += static_cast<char>(value);
        i += 2;
    }
    decoded = QString::fromUtf8(bytes);
    return true;
}

/// keyword='value', quoted as libpq reads it.
QString keyword(const QString& name, const QString& value) {
    QString quoted = value;
    // Backslashes must be doubled before quotes are escaped, or the backslash put before a quote
    // would itself be doubled and the quote would end the value.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("%1='%2'").arg(name, quoted);
}

}  // namespace

QString pgKeywordString(const QString& connection, QString* error) {
    const QString text = connection.trimmed();
    qsizetype at = 0;
    for (const QLatin1String prefix :
         {QLatin1String("postgresql://"), QLatin1String("postgres://")})
        if (text.startsWith(prefix)) at = prefix.size();
    if (at == 0) return connection;
    const auto bad = [&](const QString& why) {
        if (error) *error = QStringLiteral("the connection URL cannot be read: %1").arg(why);
        return QString();
    };
    QStringList pairs;
    QString rest = text.mid(at);
    QString query;
    // Cut first, so that the slashes in "?host=/run/pg" are not taken for the start of the
    // database name.
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    // user[:password]@, looked for before the first '/'
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const qsizetype atSign = rest.left(slash < 0 ? rest.size() : slash).indexOf(QLatin1Char('@'));
    if (atSign >= 0) {
        const QString userSpec = rest.left(atSign);
        const qsizetype colon = userSpec.indexOf(QLatin1Char(':'));
        QString user;
        if (!percentDecoded(userSpec.left(colon < 0 ? userSpec.size() : colon), user))
            return bad(QStringLiteral("a bad %-escape in the user name"));
        if (!user.isEmpty()) pairs << keyword(QStringLiteral("user"), user);
        // A password is refused before a connection is made; it is never passed on from here.
        if (colon >= 0) return bad(QStringLiteral("it holds a password"));
        rest = rest.mid(atSign + 1);
    }
    // host[:port][,host[:port]...] up to the database
    const qsizetype dbAt = rest.indexOf(QLatin1Char('/'));
    const QString hostSpec = rest.left(dbAt < 0 ? rest.size() : dbAt);
    QStringList hosts, ports;
    bool anyPort = false;
    // hosts and ports grow in step, one entry each per host: "a:5433,b" gives host='a,b' and
    // port='5433,', the empty place keeping the second host on the default port.
    for (qsizetype i = 0; i < hostSpec.size();) {
        QString host, port;
        // The colons inside the brackets belong to the address, so the port is looked for only
        // after the closing one.
        if (hostSpec[i] == QLatin1Char('[')) {  // an IPv6 address
            const qsizetype close = hostSpec.indexOf(QLatin1Char(']'), i);
            if (close < 0) return bad(QStringLiteral("an IPv6 address without its \"]\""));
            host = hostSpec.mid(i + 1, close - i - 1);
            if (host.isEmpty()) return bad(QStringLiteral("an empty IPv6 address"));
            i = close + 1;
        } else {
            qsizetype end = i;
            while (end < hostSpec.size() && hostSpec[end] != QLatin1Char(':') &&
                   hostSpec[end] != QLatin1Char(','))
                ++end;
            if (!percentDecoded(hostSpec.mid(i, end - i), host))
                return bad(QStringLiteral("a bad %-escape in a host"));
            i = end;
        }
        if (i < hostSpec.size() && hostSpec[i] == QLatin1Char(':')) {
            qsizetype end = i + 1;
            while (end < hostSpec.size() && hostSpec[end] != QLatin1Char(',')) ++end;
            if (!percentDecoded(hostSpec.mid(i + 1, end - i - 1), port))
                return bad(QStringLiteral("a bad %-escape in a port"));
            anyPort = anyPort || !port.isEmpty();
            i = end;
        } else if (i < hostSpec.size() && hostSpec[i] != QLatin1Char(',')) {
            return bad(QStringLiteral("unexpected \"%1\" after a host").arg(hostSpec[i]));
        }
        hosts << host;
        ports << port;
        if (i < hostSpec.size()) {
            ++i;                         // ','
            if (i == hostSpec.size()) {  // a list that ends in ',' names an empty host last
                hosts << QString();
                ports << QString();
            }
        }
    }
    // A single empty host writes no keyword, but a list keeps its empty places, since ports match
    // hosts by position.
    if (std::any_of(hosts.begin(), hosts.end(), [](const QString& h) { return !h.isEmpty(); }) ||
        hosts.size() > 1)
        pairs << keyword(QStringLiteral("host"), hosts.join(QLatin1Char(',')));
    if (anyPort) pairs << keyword(QStringLiteral("port"), ports.join(QLatin1Char(',')));
    if (dbAt >= 0) {
        QString dbname;
        if (!percentDecoded(rest.mid(dbAt + 1), dbname))
            return bad(QStringLiteral("a bad %-escape in the database name"));
        if (!dbname.isEmpty()) pairs << keyword(QStringLiteral("dbname"), dbname);
    }
    if (!query.isEmpty()) {
        for (const QString& param : query.split(QLatin1Char('&'))) {
            const qsizetype eq = param.indexOf(QLatin1Char('='));
            QString name, value;
            // Splits at the first '=', so a value may hold more of them or be empty; an empty
            // parameter, as a trailing '&' leaves, is refused.
            if (eq <= 0 || !percentDecoded(param.left(eq), name) ||
                !percentDecoded(param.mid(eq + 1), value))
                return bad(QStringLiteral("the parameter \"%1\" is not name=value").arg(param));
            // Compared after decoding, so an escaped spelling of the name is caught as well.
            if (name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
                return bad(QStringLiteral("it holds a password"));
            // libpq's own alias of the JDBC form.
            if (name == QLatin1String("ssl") && value == QLatin1String("true")) {
                name = QStringLiteral("sslmode");
                value = QStringLiteral("require");
            }
            pairs << keyword(name, value);
        }
    }
    if (error) error->clear();
    return pairs.join(QLatin1Char(' '));
}

}  // namespace varnook
