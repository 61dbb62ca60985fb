// A postgresql:// URL in [Journal] Database= read as the keyword=value pairs Qt's driver passes on.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "journal/JournalStore.h"
#include "journal/PgConnection.h"

namespace varnook {
namespace {

TEST(PgConnection, AUrlBecomesTheKeywordsLibpqReadsInIt) {
    struct Case {
        QString in;
        QString out;  // empty: refused, with a line saying says
        QString says{};
    };
    // Each as libpq's own PQconninfoParse reads the URL and the keywords alike.
    const std::vector<Case> cases{
        {"host=/run/pg dbname=journal user=shop", "host=/run/pg dbname=journal user=shop"},
        {"postgresql://server.shop.lan/journal", "host='server.shop.lan' dbname='journal'"},
        {"  postgres://shop@server.shop.lan:5433/journal ",
         "user='shop' host='server.shop.lan' port='5433' dbname='journal'"},
        // A unix socket's folder, percent-encoded or as a parameter.
        {"postgresql://%2Frun%2Fpostgresql/journal", "host='/run/postgresql' dbname='journal'"},
        {"postgresql:///journal?host=/run/pg&sslmode=disable",
         "dbname='journal' host='/run/pg' sslmode='disable'"},
        {"postgresql://", ""},  // every default
        {"postgresql://[::1]:5432/journal", "host='::1' port='5432' dbname='journal'"},
        {"postgresql://a:5432,b/journal", "host='a,b' port='5432,' dbname='journal'"},
        {"postgresql://:5433/journal", "port='5433' dbname='journal'"},
        {"postgresql://a,/journal", "host='a,' dbname='journal'"},
        {"postgresql://server?dbname=journal", "host='server' dbname='journal'"},
        {"postgresql://sh%40p@server/jo%27urnal%20x%5C",
         "user='sh@p' host='server' dbname='jo\\'urnal x\\\\'"},
        {"postgresql://server/journal?ssl=true&application_name=Saw%201",
         "host='server' dbname='journal' sslmode='require' application_name='Saw 1'"},
        {"postgresql://server/journal?connect_timeout=4",
         "host='server' dbname='journal' connect_timeout='4'"},
        {"postgresql://shop:secret@server/journal", {}, "password"},
        {"postgresql://server/journal?password=secret", {}, "password"},
        {"postgresql://server/jour%zznal", {}, "%-escape"},
        {"postgresql://server/%00", {}, "%-escape"},
        {"postgresql://[::1/journal", {}, "IPv6"},
        {"postgresql://server/journal?sslmode", {}, "\"sslmode\" is not name=value"},
    };
    for (const Case& c : cases) {
        QString error = QStringLiteral("not cleared");
        const QString out = pgKeywordString(c.in, &error);
        EXPECT_EQ(out, c.out) << c.in.toStdString();
        if (c.says.isEmpty()) {
            EXPECT_TRUE(error.isEmpty() || !c.in.trimmed().startsWith("postgres"))
                << c.in.toStdString() << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(c.says))
                << c.in.toStdString() << ": " << error.toStdString();
        }
    }
}

TEST(PgConnection, AJournalNamedByAUrlIsWrittenAndRead) {
    const QString database = test::freshPgDatabase();  // host=/tmp/... dbname=... user=varnook
    ASSERT_FALSE(database.isEmpty())
        << "the test PostgreSQL server (scripts/pg-test-server) is not running";
    QString host, dbname;
    for (const QString& pair : database.split(' ')) {
        if (pair.startsWith("host=")) host = pair.mid(5);
        if (pair.startsWith("dbname=")) dbname = pair.mid(7);
    }
    const JournalPlace place{{},
                             "postgresql://varnook@" + QString(host).replace("/", "%2F") + "/" +
                                 dbname + "?application_name=Saw%201"};
    JournalStore store;
    ASSERT_EQ(store.open(place), QString());
    JournalJobInfo job;
    job.program = QStringLiteral("feed");
    job.labelContent = "{}";
    qint64 id = 0;
    JournalPage page;
    page.jobId = &id;
    page.job = &job;
    JournalLabel label;
    label.key = QStringLiteral("B600DL");
    label.fields = {QStringLiteral("Door left")};
    page.labels.push_back(label);
    ASSERT_EQ(store.writePage(page), QString());
    std::vector<JournalEntry> found;
    ASSERT_EQ(store.search(JournalQuery{.key = "b600dl"}, found), QString());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].fields.value(0), "Door left");
    // One libpq cannot read is refused with a line naming the journal.
    JournalStore broken;
    const QString error = broken.open(JournalPlace{{}, "postgresql://server/jour%zznal"});
    EXPECT_TRUE(error.contains("Print journal PostgreSQL")) << error.toStdString();
    EXPECT_TRUE(error.contains("cannot be read")) << error.toStdString();
}

}  // namespace
}  // namespace varnook
