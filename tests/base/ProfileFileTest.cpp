/*
 * Runs ProfileFile against real INI files, each test in a TempHome of its own: bytes are put on
 * disk, read or edited through the class, and the results compared as values or as raw file bytes.
 * An edit is on disk when its call returns, and a read sees what other writers did since the last
 * one. Writes change just the lines they concern, keep encoding, marks and line ends, and are
 * refused when the file could not be read or the value cannot be stored.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "base/FileRead.h"
#include "base/ProfileFile.h"

namespace varnook {
namespace {

using test::TempHome;

TEST(ProfileFile, ReadsLikeTheWindowsProfileFunctions) {
    TempHome home;
    // The blanks around mainleft and its value are dropped on reading, and the line without an
    // equals sign is passed over without ending its section.
    home.write("QUORLB.INI",
               "[WindowPosition]\r\n"
               "MainTop= 1200\r\n"
               "junk line without equals\r\n"
               "  mainleft =  300  \r\n"
               "[Label]\r\n"
               "LastLabelLayoutName=\r\n"
               "MirrorFlag=END.-\r\n"
               "Quoted=\"  spaced  \"\r\n"
               "Long=" +
                   QByteArray(100, 'x') +
                   "\r\n"
                   "[label]\r\n"
                   "Second=ignored, only the first section of a name counts\r\n");
    ProfileFile ini(home.file("QUORLB.INI"));

    struct Case {
        const char* section;
        const char* key;
        QString read;  // ReadSetting
        QString raw;   // profile read with the "END.-" default
    };
    // read and readRaw part ways on absent keys and on a stored END.-: read gives an empty string,
    // readRaw the marker. An empty value is empty in both, which is how readRaw tells it from an
    // absent key. Long has 100 characters and comes back with 79, as the buffer's last place
    // belongs to the terminating null.
    const Case cases[] = {
        {"WindowPosition", "MainTop", "1200", "1200"},
        {"windowposition", "MAINLEFT", "300", "300"},           // names without regard to case
        {"WindowPosition", "Missing", "", "END.-"},             // absent key
        {"Nowhere", "MainTop", "", "END.-"},                    // absent section
        {"Label", "LastLabelLayoutName", "", ""},               // empty value is present
        {"Label", "MirrorFlag", "", "END.-"},                   // exactly END.- reads as empty
        {"Label", "Quoted", "  spaced  ", "  spaced  "},        // quotes removed, inside kept
        {"Label", "Long", QString(79, 'x'), QString(79, 'x')},  // 80-character buffer
        {"Label", "Second", "", "END.-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.read(c.section, c.key), c.read);
        EXPECT_EQ(ini.readRaw(c.section, c.key, ProfileFile::kEndMarker), c.raw);
    }
    EXPECT_EQ(ini.readNumber("WindowPosition", "MainTop"), 1200);
    // An empty value counts as 0, so readNumber alone cannot tell it from a stored zero.
    EXPECT_EQ(ini.readNumber("Label", "LastLabelLayoutName"), 0);
}

TEST(ProfileFile, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
    TempHome home;
    ProfileFile ini(home.file("QUORLB.INI"));
    EXPECT_EQ(ini.read("Label", "LastLabelLayoutName"), "");
    // Reading must not create the file; the first write does.
    EXPECT_FALSE(QFile::exists(ini.path()));
    EXPECT_TRUE(ini.writeNumber("WindowPosition", "MainTop", 1200));
    EXPECT_TRUE(ini.writeNumber("WindowPosition", "MainLeft", -15));
    EXPECT_TRUE(ini.write("Label", "LastLabelLayoutName", "DOORS.LBL"));
    // Sections stand in the order they were first written, with a blank line between them but none
    // at the top. A file made from nothing gets bare line feeds.
    EXPECT_EQ(home.read("QUORLB.INI"),
              "[WindowPosition]\nMainTop= "
              "1200\nMainLeft=-15\n\n[Label]\nLastLabelLayoutName=DOORS.LBL\n");
}

TEST(ProfileFile, UnreadableFileReadsEmptyAndIsNeverReplaced) {
    TempHome home;
    const QString fifo = home.file("fifo.ini");
    // Opening a pipe for reading waits for a writer, and none ever comes here, so its kind has to
    // be found out before it is opened.
    ASSERT_EQ(mkfifo(qPrintable(fifo), 0600), 0);
    const QString huge = home.file("huge.ini");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The key is real and lies at the very start, so the empty reads below show that an
        // oversized file is not used even in part.
        f.write("[Label]\nLastLabelLayoutName=DOORS.LBL\n");
        // One byte over the limit, the smallest size that is refused.
        ASSERT_TRUE(f.resize(kSettingsFileLimit + 1));  // sparse: instant
    }
    struct Case {
        QString path;
        const char* says;
    } cases[] = {{fifo, "not a regular file"}, {huge, "too large"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ProfileFile ini(c.path);
        EXPECT_TRUE(ini.problem().contains(c.path)) << qPrintable(ini.problem());
        EXPECT_TRUE(ini.problem().contains(QLatin1String(c.says))) << qPrintable(ini.problem());
        EXPECT_EQ(ini.read("Label", "LastLabelLayoutName"), "");  // defaults, and no hang
        EXPECT_FALSE(ini.present("Label", "LastLabelLayoutName"));
        EXPECT_TRUE(ini.keys("Label").isEmpty());
        // A write puts a whole new file in place, built from what was read. With nothing read it
        // would wipe out the user's settings, so every kind of edit returns false.
        EXPECT_FALSE(ini.write("Label", "LastLabelLayoutName", "OTHER.LBL"));
        EXPECT_FALSE(ini.writeNumber("WindowPosition", "MainTop", 5));
        EXPECT_FALSE(ini.removeKey("Label", "LastLabelLayoutName"));
        EXPECT_FALSE(ini.removeSection("Label"));
    }
    EXPECT_EQ(QFileInfo(huge).size(), kSettingsFileLimit + 1);  // the user's file is untouched
    QFile head(huge);
    ASSERT_TRUE(head.open(QIODevice::ReadOnly));
    // The size alone would not show that the start of the file is still the old text.
    EXPECT_EQ(head.read(7), "[Label]");
    struct stat st {};
    // The pipe must still be a pipe: a write that renamed a new file over it would leave a regular
    // one.
    ASSERT_EQ(stat(qPrintable(fifo), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    TempHome fresh;  // an ordinary or missing file has no problem
    EXPECT_EQ(ProfileFile(fresh.file("QUORLB.INI")).problem(), "");
    fresh.write("QUORLB.INI", "[A]\nx=1\n");
    EXPECT_EQ(ProfileFile(fresh.file("QUORLB.INI")).problem(), "");
}

TEST(ProfileFile, EditsMadeOutsideShowAtOnce) {
    TempHome home;
    const QString path = home.file("QUORLB.INI");
    QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // ReadWrite does not truncate, and the texts passed in are all eight bytes long, so each
    // rewrite covers the old text exactly.
    const auto rewrite = [&](const QByteArray& bytes) {  // in place, same size, an old time
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(bytes), bytes.size());
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    };
    home.write("QUORLB.INI", "[A]\nx=1\n");
    // The text stays the same; this call gives the file its hour-old time before ini first reads
    // it.
    rewrite("[A]\nx=1\n");
    ProfileFile ini(path);
    EXPECT_EQ(ini.read("A", "x"), "1");
    EXPECT_EQ(ini.read("A", "x"), "1");
    // Name and size stay as they were and the time moves by one second, still nearly an hour in
    // the past. A reader that looked for a changed size or a recent time would go on returning 1.
    old = old.addSecs(1);
    rewrite("[A]\nx=2\n");
    EXPECT_EQ(ini.read("A", "x"), "2");
    EXPECT_TRUE(ini.write("A", "y", "3"));
    EXPECT_EQ(ini.read("A", "y"), "3");
    // The write of y had to start from the outside edit; from older contents it would have put x
    // back to 1.
    EXPECT_EQ(ini.read("A", "x"), "2");
}

TEST(ProfileFile, WritesReplaceInPlaceAndKeepLineEndings) {
    TempHome home;
    home.write("QUORLB.INI", "; shop settings\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    ProfileFile ini(home.file("QUORLB.INI"));
    // The key is found without regard to case and the line takes the new spelling, so x=1 becomes
    // X=10 in its old place.
    ini.write("a", "X", "10");  // existing key, other case
    ini.write("A", "w", "4");   // new key goes after the section's last key
    ini.write("C", "v", "5");   // new section at the end
    EXPECT_EQ(
        home.read("QUORLB.INI"),
        "; shop settings\r\n[A]\r\nX=10\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nv=5\r\n");
    // Removal ignores case too. With [B] goes one of the two blank lines around it, so a single
    // one is left between [A] and [C].
    ini.removeKey("A", "Y");
    ini.removeSection("b");
    EXPECT_EQ(home.read("QUORLB.INI"),
              "; shop settings\r\n[A]\r\nX=10\r\nw=4\r\n\r\n[C]\r\nv=5\r\n");
    // Keys come back in file order, spelled as they stand in the file.
    EXPECT_EQ(ini.keys("A"), QStringList({"X", "w"}));
}

TEST(ProfileFile, WritesKeepTheFilesByteOrderMarks) {
    // However many marks lead the file, a write puts them back: the first line reads as before.
    const QByteArray mark = "\xEF\xBB\xBF";
    for (int marks = 0; marks <= 3; ++marks) {
        TempHome home;
        const QByteArray body = "[Preview]\r\nMaxZoom=4\r\n";
        home.write("QUORLB.INI", mark.repeated(marks) + body);
        ProfileFile ini(home.file("QUORLB.INI"));
        // The value is not compared with 4: what matters is that the write leaves the reading as
        // it was, whatever that is for this number of marks.
        const QString zoom = ini.read("Preview", "MaxZoom");
        ASSERT_TRUE(ini.write("Label", "LastLabelLayoutPath", "C:\\Labels"));
        EXPECT_EQ(home.read("QUORLB.INI"),
                  mark.repeated(marks) + body + "\r\n[Label]\r\nLastLabelLayoutPath=C:\\Labels\r\n")
            << marks << " marks";
        EXPECT_EQ(ini.read("Preview", "MaxZoom"), zoom) << marks << " marks";
    }
    // A file read as Windows-1252 keeps a mark's bytes as characters of its first line, so that
    // line is no section; the write adds no mark of its own.
    TempHome home;
    // 0xE9 before a line end is not valid UTF-8, so the whole file is read as Windows-1252. The
    // first line then starts with three characters before the bracket, [A] is not found, and the
    // write appends a section of that name.
    home.write("QUORLB.INI", mark + "[A]\nx=\xE9\n");
    ProfileFile ini(home.file("QUORLB.INI"));
    ASSERT_TRUE(ini.write("A", "y", "1"));
    EXPECT_EQ(home.read("QUORLB.INI"), mark + "[A]\nx=\xE9\n\n[A]\ny=1\n");
    // Read as UTF-8, a file whose text starts with that same character keeps its mark.
    home.write("QUORLB.INI", mark + "\xC3\xAF=1\n");
    // The bytes C3 AF are the character that a mark's first byte, EF, stands for in Windows-1252.
    // The same ini object picks up the new file here, so the decision on the mark must follow the
    // present contents, not the earlier ones.
    ASSERT_TRUE(ini.write("A", "y", "1"));
    EXPECT_EQ(home.read("QUORLB.INI"), mark + "\xC3\xAF=1\n\n[A]\ny=1\n");
}

TEST(ProfileFile, WritesKeepTheFilesEncodingAndEveryLinesEnd) {
    // Each case: the file as it was, one write, the file after it (nullptr: refused, unchanged).
    struct Case {
        const char* name;
        QByteArray before;
        QString section, key, value;
        const char* after;
    };
    // Windows-1252 has the euro sign at 0x80 and Latin-1 has none, so the expected \x80 tells the
    // two apart.
    const QString euro = QString(QChar(0x20AC));
    // A lone E9 makes a file Windows-1252. If the edit leaves only bytes that are also valid
    // UTF-8, the next read would take them for UTF-8, so the file is written as UTF-8 instead. In
    // the case that replaces the last such byte, x=C3 A9 was read as two characters; kept as it
    // was it would turn into one, so it becomes C3 83 C2 A9.
    const Case cases[] = {
        {"Windows-1252 stays Windows-1252",
         "[Label]\r\nLastLabelLayoutPath=C:\\\xC9tiquettes\\\r\n[Preview]\r\nMaxZoom= 4\r\n",
         "Preview", "MaxZoom", " 8",
         "[Label]\r\nLastLabelLayoutPath=C:\\\xC9tiquettes\\\r\n[Preview]\r\nMaxZoom= 8\r\n"},
        {"a new Windows-1252 value", "[Label]\nMirrorFlag=\xE9\n", "Label", "LastLabelLayoutName",
         "M\u00FCller " + euro + ".LBL",
         "[Label]\nMirrorFlag=\xE9\nLastLabelLayoutName=M\xFCller \x80.LBL\n"},
        {"a value the code page lacks", "[Label]\nMirrorFlag=\xE9\n", "Label",
         "LastLabelLayoutName", QString::fromUtf8("\xE6\x97\xA5.LBL"), nullptr},
        {"bytes that would read as UTF-8", "[Label]\nMirrorFlag=\xE9\n", "Label", "MirrorFlag",
         QString::fromUtf8("\xC3\x83\xC2\xA9"), "[Label]\nMirrorFlag=\xC3\x83\xC2\xA9\n"},
        {"the last Windows-1252 byte replaced", "[A]\r\nx=\xC3\xA9\r\ny=\xE9\r\n", "A", "y",
         "plain", "[A]\r\nx=\xC3\x83\xC2\xA9\r\ny=plain\r\n"},
        {"UTF-8 stays UTF-8", "[Label]\nMirrorFlag=\xC3\xA9\n", "Label", "LastLabelLayoutName",
         QString::fromUtf8("\xE6\x97\xA5.LBL"),
         "[Label]\nMirrorFlag=\xC3\xA9\nLastLabelLayoutName=\xE6\x97\xA5.LBL\n"},
        {"mixed line ends stay mixed", "[A]\r\nx=1\ny=2\r\n[B]\nz=3\n", "A", "x", "9",
         "[A]\r\nx=9\ny=2\r\n[B]\nz=3\n"},
        {"new lines in a CRLF file", "[A]\r\nx=1\r\n[B]\nz=3\n", "A", "w", "2",
         "[A]\r\nx=1\r\nw=2\r\n[B]\nz=3\n"},
        {"no line end after the last line", "[A]\r\nx=1", "A", "x", "2", "[A]\r\nx=2"},
        {"a key after an unended last line", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
    };
    for (const Case& c : cases) {
        TempHome home;
        home.write("QUORLB.INI", c.before);
        ProfileFile ini(home.file("QUORLB.INI"));
        QStringList told;
        // The handler is called during the refused write, once, and not at all when the write
        // succeeds.
        ini.setRefusalHandler([&](const QString& m) { told << m; });
        EXPECT_EQ(ini.write(c.section, c.key, c.value), c.after != nullptr) << c.name;
        if (c.after) {
            EXPECT_TRUE(told.isEmpty()) << c.name;
        } else {
            // Has to stop the test on failure, since told[0] is read next.
            ASSERT_EQ(told.size(), 1) << c.name;
            EXPECT_TRUE(told[0].contains(home.file("QUORLB.INI")) &&
                        told[0].contains("[" + c.section + "] " + c.key) &&
                        told[0].contains(c.value))
                << told[0].toStdString();
        }
        // Comparing bytes makes line ends count: replacing an unended last line leaves it unended,
        // while a key added after it ends both lines.
        EXPECT_EQ(home.read("QUORLB.INI"), c.after ? QByteArray(c.after) : c.before) << c.name;
        if (c.after) {
            // Reading trims, so the value written as " 8" comes back as "8".
            EXPECT_EQ(ini.read(c.section, c.key), c.value.trimmed()) << c.name;
        }
    }
}

TEST(ProfileFile, WritesReplaceTheFileWhole) {
    TempHome home;
    home.write("QUORLB.INI", "[A]\nx=1\n");
    ProfileFile ini(home.file("QUORLB.INI"));
    // A reader that opened the file before the write still sees the old file whole: the new
    // file was written beside it and renamed over it, never rewritten in place.
    QFile before(ini.path());
    // The open handle stays with the old file even after its name has passed to the new one.
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ini.write("A", "x", "2"));
    EXPECT_EQ(before.readAll(), "[A]\nx=1\n");
    EXPECT_EQ(home.read("QUORLB.INI"), "[A]\nx=2\n");
    // No second visible file may be left beside it once the rename is done.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList({"QUORLB.INI"}));
}

}  // namespace
}  // namespace varnook
