/*
 * Turns the sections and keys of an INI-style settings file into typed values and small structs,
 * and writes them back. Reads and writes go straight to the ProfileFile held by reference in
 * file_, so Settings keeps no copy of a value that could fall out of step. A getter and its setter
 * name the same keys separately in many places, and a key renamed on one side must be renamed on
 * the other. Lists are stored under numbered keys without a count: readers walk the numbers until
 * one is missing or empty, so a gap hides what follows it, and setters that replace a list clear
 * the old one first.
 */
#include "base/Settings.h"

#include <algorithm>
#include <cstdlib>

#include "base/Numbers.h"

namespace varnook {

namespace {

// Section names for calls made directly on file_. The getters that use number() or text() spell
// the same section as a plain literal instead, so a renamed section has to be changed in both
// places or values are written where they are not read.
const QString kWindowPosition = QStringLiteral("WindowPosition");
const QString kCommSpecs = QStringLiteral("CommSpecs");
const QString kPreferences = QStringLiteral("Preferences");
const QString kPdfPrinting = QStringLiteral("PDFPrinting");
const QString kPreview = QStringLiteral("Preview");
const QString kLabel = QStringLiteral("Label");
const QString kFieldSets = QStringLiteral("FieldSets");
const QString kMarlovex = QStringLiteral("Marlovex");
const QString kMachineFields = QStringLiteral("MachineFields");
const QString kPageLayout = QStringLiteral("PageLayout");
const QString kPageLayoutDefault = QStringLiteral("PageLayoutDefault");

// The switch getters read these texts back through number() and test for nonzero, so they do not
// depend on the leading space.
QString onOff(bool on) {
    return on ? QStringLiteral(" 1") : QStringLiteral(" 0");
}

/// A typed real field: empty stays empty, anything else is written as a number.
QString realFieldText(const QString& typed) {
    // The trim only decides whether the field is blank: a box holding just spaces is stored as
    // empty, not as a zero. Otherwise the number found by leadingNumber() is stored, not the typed
    // text.
    return typed.trimmed().isEmpty() ? QString() : settingsNumberText(leadingNumber(typed));
}

}  // namespace

int Settings::number(const char* section, const char* key) const {
    return roundHalfEven(file_.readNumber(QLatin1String(section), QLatin1String(key)));
}

// Section and key are taken as Latin-1, which is enough for the ASCII literals passed in. Names
// built at run time, such as field set sections, go to file_ as QString instead.
QString Settings::text(const char* section, const char* key) const {
    return file_.read(QLatin1String(section), QLatin1String(key));
}

// [WindowPosition]
int Settings::mainTop() const {
    return number("WindowPosition", "MainTop");
}
int Settings::mainLeft() const {
    return number("WindowPosition", "MainLeft");
}
// Position and size of the main window have separate setters, so storing one leaves the saved
// values of the other alone.
void Settings::setMainPosition(int top, int left) {
    file_.writeNumber(kWindowPosition, QStringLiteral("MainTop"), top);
    file_.writeNumber(kWindowPosition, QStringLiteral("MainLeft"), left);
}
int Settings::mainWidth() const {
    return number("WindowPosition", "MainWidth");
}
int Settings::mainHeight() const {
    return number("WindowPosition", "MainHeight");
}
void Settings::setMainSize(int width, int height) {
    file_.writeNumber(kWindowPosition, QStringLiteral("MainWidth"), width);
    file_.writeNumber(kWindowPosition, QStringLiteral("MainHeight"), height);
}
int Settings::previewTop() const {
    return number("WindowPosition", "PreviewTop");
}
int Settings::previewLeft() const {
    return number("WindowPosition", "PreviewLeft");
}
int Settings::previewWidth() const {
    return number("WindowPosition", "PreviewWidth");
}
int Settings::previewHeight() const {
    return number("WindowPosition", "PreviewHeight");
}
// Builds the four keys by putting the window name in front of a fixed ending: "Preview" gives
// PreviewTop, PreviewLeft, PreviewWidth and PreviewHeight. The name must match the prefix spelled
// out in the getters, or the place is saved under keys that are not read.
void Settings::writeWindowPlace(const QString& window, int top, int left, int width, int height) {
    file_.writeNumber(kWindowPosition, window + QStringLiteral("Top"), top);
    file_.writeNumber(kWindowPosition, window + QStringLiteral("Left"), left);
    file_.writeNumber(kWindowPosition, window + QStringLiteral("Width"), width);
    file_.writeNumber(kWindowPosition, window + QStringLiteral("Height"), height);
}
void Settings::setPreviewPlace(int top, int left, int width, int height) {
    writeWindowPlace(QStringLiteral("Preview"), top, left, width, height);
}
int Settings::designerTop() const {
    return number("WindowPosition", "DesignerTop");
}
int Settings::designerLeft() const {
    return number("WindowPosition", "DesignerLeft");
}
int Settings::designerWidth() const {
    return number("WindowPosition", "DesignerWidth");
}
int Settings::designerHeight() const {
    return number("WindowPosition", "DesignerHeight");
}
void Settings::setDesignerPlace(int top, int left, int width, int height) {
    writeWindowPlace(QStringLiteral("Designer"), top, left, width, height);
}

// [LabelSourcePaths]
QString Settings::pxoutPrefix() const {
    const QString prefix = text("LabelSourcePaths", "PXoutPrefix");
    // A key that is present but empty gets the default too, so the prefix returned is not empty.
    return prefix.isEmpty() ? QStringLiteral("PXout") : prefix;
}
QString Settings::partListCncFolder() const {
    return text("LabelSourcePaths", "CNCFolder");
}
void Settings::setPartListCncFolder(const QString& folder) {
    file_.write(QStringLiteral("LabelSourcePaths"), QStringLiteral("CNCFolder"), folder);
}

// [CommSpecs]
FeedSettings Settings::feed() const {
    FeedSettings f;
    f.fromSerialPort = number("CommSpecs", "CSVFromSerialPort") != 0;
    f.fromFileScan = number("CommSpecs", "CSVFromFileScan") != 0;
    f.fileScanPath = text("CommSpecs", "FileScanPath");
    f.dataMethod = number("CommSpecs", "DataMethod");
    f.dataFieldNumber = number("CommSpecs", "DataFieldNumber");
    // A quiet time of 0 or less takes the default and a large one is capped: 0 gives 1000, 250
    // stays 250 and 90000 gives 60000.
    const int quiet = number("CommSpecs", "SerialQuietMs");
    f.serialQuietMs = quiet > 0 ? std::min(quiet, 60000) : 1000;
    // The struct already holds the default prefix, and only a key that is present replaces it.
    // Reading without this test would lose the difference between an absent key and one
    // deliberately left empty.
    if (file_.present(QStringLiteral("Journal"), QStringLiteral("ReprintPrefix")))
        f.reprintPrefix =
            file_.read(QStringLiteral("Journal"), QStringLiteral("ReprintPrefix")).trimmed();
    return f;
}

// Stores only the five values below. The quiet time and the reprint prefix that feed() also
// returns are not written, so changing them in the struct has no effect on the file.
void Settings::setFeed(const FeedSettings& f) {
    file_.write(kCommSpecs, QStringLiteral("CSVFromSerialPort"), onOff(f.fromSerialPort));
    file_.write(kCommSpecs, QStringLiteral("CSVFromFileScan"), onOff(f.fromFileScan));
    file_.write(kCommSpecs, QStringLiteral("FileScanPath"), f.fileScanPath);
    file_.writeNumber(kCommSpecs, QStringLiteral("DataMethod"), f.dataMethod);
    file_.writeNumber(kCommSpecs, QStringLiteral("DataFieldNumber"), f.dataFieldNumber);
}

PortSettings Settings::port() const {
    PortSettings p;
    p.port = number("CommSpecs", "Port");
    // Ports count from 1, so 0 is taken as not set and becomes port 1. Other values, negative ones
    // included, are returned as read.
    if (p.port == 0) p.port = 1;
    p.baudRate = text("CommSpecs", "BaudRate");
    p.parity = text("CommSpecs", "Parity");
    p.bits = text("CommSpecs", "Bits");
    p.stopBits = text("CommSpecs", "StopBits");
    p.handShake = number("CommSpecs", "HandShake");
    return p;
}

// The port number is written as given; the change from 0 to 1 happens in port() when it is read
// back.
void Settings::setPort(const PortSettings& p) {
    file_.writeNumber(kCommSpecs, QStringLiteral("Port"), p.port);
    file_.write(kCommSpecs, QStringLiteral("BaudRate"), p.baudRate);
    file_.write(kCommSpecs, QStringLiteral("Parity"), p.parity);
    file_.write(kCommSpecs, QStringLiteral("Bits"), p.bits);
    file_.write(kCommSpecs, QStringLiteral("StopBits"), p.stopBits);
    file_.writeNumber(kCommSpecs, QStringLiteral("HandShake"), p.handShake);
}

// [RawPorts]
QString RawPortSettings::device(const QString& portName) const {
    // Trimming and upper-casing let " com2 " match COM2, which is com[1]. A colon is not removed,
    // so "LPT1:" matches no name and gives an empty string; pass the name without it.
    const QString name = portName.trimmed().toUpper();
    for (int i = 0; i < 4; ++i)
        if (name == QStringLiteral("COM%1").arg(i + 1)) return com[i];
    for (int i = 0; i < 2; ++i)
        if (name == QStringLiteral("LPT%1").arg(i + 1)) return lpt[i];
    return {};
}

QString RawPortSettings::sawPortDevice(int port) const {
    // The range test must stand before the array access, since com has four entries. Port 3 gives
    // com[2] when that is set and /dev/ttyS2 otherwise, and a port above 4 goes to the ttyS name
    // directly: 6 gives /dev/ttyS5.
    if (port >= 1 && port <= 4 && !com[port - 1].isEmpty()) return com[port - 1];
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

// Key numbers start at 1 and array indexes at 0, so COM1 lands in com[0] and LPT2 in lpt[1].
// Values are trimmed so that an entry of only spaces counts as unset in sawPortDevice().
RawPortSettings Settings::rawPorts() const {
    RawPortSettings r;
    const QString section = QStringLiteral("RawPorts");
    for (int i = 0; i < 4; ++i)
        r.com[i] = file_.read(section, QStringLiteral("COM%1").arg(i + 1)).trimmed();
    for (int i = 0; i < 2; ++i)
        r.lpt[i] = file_.read(section, QStringLiteral("LPT%1").arg(i + 1)).trimmed();
    r.printerPort = file_.read(section, QStringLiteral("PrinterPort")).trimmed();
    return r;
}

// Works on the UTF-8 bytes of the name, so a letter beyond ASCII becomes one escape per byte: "é"
// is stored as %C3%A9. The percent sign is escaped as well, which keeps different printer names
// from ending up with the same key. Both the reader and the writer of offsets must go through here
// to find the same entry.
QString Settings::printerOffsetKey(const QString& printer) {
    // A key is trimmed and split at its first "="; a line starting with "[" is a section and one
    // starting with ";" a comment; the file may be Windows-1252. Such characters are escaped.
    const QByteArray utf8 = printer.toUtf8();
    QString key;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and
        // its escape would not be two hex digits.
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Spaces are escaped only at the two ends, where trimming the key would drop them. " Lab
        // 1" becomes "%20Lab 1", with the inner space kept.
        const bool atEnd = i == 0 || i == utf8.size() - 1;
        const bool escaped = c < 0x20 || c >= 0x7f || c == '=' || c == '%' || c == '[' ||
                             c == ']' || c == ';' || c == '"' || c == '\'' || (c == ' ' && atEnd);
        // The field width of 2 with zero fill keeps each escape at three characters, so a tab
        // gives %09 and "=" gives %3D.
        if (escaped)
            key += QLatin1Char('%') +
                   QStringLiteral("%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
        else
            key += QLatin1Char(static_cast<char>(c));
    }
    return key;
}

// Gives (0, 0) for an unnamed printer, a missing entry or an unusable one, so callers cannot tell
// these from a stored zero offset. "120,-40" gives x 120 and y -40.
QPoint Settings::printerOffset(const QString& printer) const {
    if (printer.isEmpty()) return {};
    const QStringList parts =
        file_.read(QStringLiteral("PrinterOffsets"), printerOffsetKey(printer))
            .split(QLatin1Char(','));
    // A missing entry ends here too, because splitting an empty text yields one empty part. "120"
    // and "1,2,3" are refused in the same way.
    if (parts.size() != 2) return {};
    bool okX = false, okY = false;
    const int x = parts[0].trimmed().toInt(&okX);
    const int y = parts[1].trimmed().toInt(&okY);
    // One bad half discards both. An entry of "14401,0" is refused as a whole rather than cut to
    // the bound, unlike in setPrinterOffset().
    if (!okX || !okY || std::abs(x) > kMaxPrinterOffset || std::abs(y) > kMaxPrinterOffset)
        return {};
    return {x, y};
}

void Settings::setPrinterOffset(const QString& printer, QPoint twips) {
    if (printer.isEmpty()) return;
    const QString key = printerOffsetKey(printer);
    // Cutting to the bounds before writing guarantees that printerOffset() accepts the stored
    // value: (20000, -5) is written as "14400,-5".
    const int x = std::clamp(twips.x(), -kMaxPrinterOffset, kMaxPrinterOffset);
    const int y = std::clamp(twips.y(), -kMaxPrinterOffset, kMaxPrinterOffset);
    // A missing key already reads as (0, 0), so a zero offset needs no entry, and removing the key
    // also clears an earlier offset.
    if (x == 0 && y == 0)
        file_.removeKey(QStringLiteral("PrinterOffsets"), key);
    else
        file_.write(QStringLiteral("PrinterOffsets"), key, QStringLiteral("%1,%2").arg(x).arg(y));
}

// PrinterPort keeps the name as given, colon included; only the lookup of the device key uses the
// cleaned form. With "lpt1:" the device goes to LPT1, while for a name outside the list the device
// argument is not stored.
void Settings::setOffcutPrinter(const QString& printerPort, const QString& device) {
    const QString section = QStringLiteral("RawPorts");
    file_.write(section, QStringLiteral("PrinterPort"), printerPort);
    // The device key of the port name ("LPT1:" is LPT1); other names have none.
    const QString name = printerPort.trimmed().toUpper().remove(QLatin1Char(':'));
    static const QStringList kNames = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2"};
    if (kNames.contains(name)) file_.write(section, name, device.trimmed());
}

// [Preferences], [PDFPrinting], [Preview]
Preferences Settings::preferences() const {
    Preferences p;
    p.drillSize = text("Preferences", "DrillSize");
    // Only the number is tested, and a text that passes is returned unchanged: "9.5" is replaced
    // by "30", while "12" stays as written.
    if (leadingNumber(p.drillSize) < 10) p.drillSize = QStringLiteral("30");
    p.drillFill = number("Preferences", "DrillFill") != 0;
    p.header = number("Preferences", "Header") != 0;
    p.suppressErrors = number("Preferences", "SuppressErrors") != 0;
    p.ecl = text("Preferences", "ECL");
    p.pdfDpi = text("PDFPrinting", "PDFDPI");
    p.pdfScale = text("PDFPrinting", "PDFScale");
    p.pdfPixShave = text("PDFPrinting", "PDFPixShave");
    p.cupMode = number("Preferences", "CupMode");
    if (p.cupMode < 0 || p.cupMode > 2) p.cupMode = 0;  // out of range: the default, "As Prg"
    p.verifyBarcodes = number("PDFPrinting", "VerifyBarcodes") != 0;
    p.maxZoom = maxZoom();
    p.minZoom = minZoom();
    return p;
}

// The four text fields for drill size, PDF values and error correction go through realFieldText(),
// so the file holds the number found in them or stays blank, and reading them back may not give
// the typed text. The limits on drill size and cup mode are applied in preferences(), not here.
void Settings::setPreferences(const Preferences& p) {
    file_.write(kPreferences, QStringLiteral("DrillSize"), realFieldText(p.drillSize));
    file_.write(kPreferences, QStringLiteral("DrillFill"), onOff(p.drillFill));
    file_.writeNumber(kPreview, QStringLiteral("MaxZoom"), p.maxZoom);
    file_.writeNumber(kPreview, QStringLiteral("MinZoom"), p.minZoom);
    file_.write(kPdfPrinting, QStringLiteral("PDFDPI"), realFieldText(p.pdfDpi));
    file_.write(kPdfPrinting, QStringLiteral("PDFScale"), realFieldText(p.pdfScale));
    file_.write(kPdfPrinting, QStringLiteral("PDFPixShave"), realFieldText(p.pdfPixShave));
    file_.write(kPreferences, QStringLiteral("Header"), onOff(p.header));
    file_.write(kPreferences, QStringLiteral("SuppressErrors"), onOff(p.suppressErrors));
    file_.write(kPreferences, QStringLiteral("ECL"), realFieldText(p.ecl));
    file_.writeNumber(kPreferences, QStringLiteral("CupMode"), p.cupMode);
    file_.write(kPdfPrinting, QStringLiteral("VerifyBarcodes"), onOff(p.verifyBarcodes));
}

// Read without number(), which would round the zoom to a whole value: 1.5 would come back as 2.
double Settings::maxZoom() const {
    return file_.readNumber(kPreview, QStringLiteral("MaxZoom"));
}
double Settings::minZoom() const {
    return file_.readNumber(kPreview, QStringLiteral("MinZoom"));
}

// [Label]
QString Settings::lastLabelLayoutPath() const {
    return text("Label", "LastLabelLayoutPath");
}
QString Settings::lastLabelLayoutName() const {
    return text("Label", "LastLabelLayoutName");
}
void Settings::setLastLabelLayout(const QString& folder, const QString& name) {
    file_.write(kLabel, QStringLiteral("LastLabelLayoutName"), name);
    file_.write(kLabel, QStringLiteral("LastLabelLayoutPath"), folder);
}
QString Settings::mirrorFlag() const {
    return text("Label", "MirrorFlag");
}

// [FieldSets] and [Fields_...]
QStringList Settings::fieldSetNames() const {
    // Sets are numbered from 0 and the first empty name ends the list. With Set0 "A", Set1 empty
    // and Set2 "B", only "A" is returned.
    QStringList names;
    for (int n = 0;; ++n) {
        const QString name = file_.read(kFieldSets, QStringLiteral("Set%1").arg(n));
        if (name.isEmpty()) break;
        names.append(name);
    }
    return names;
}

void Settings::setFieldSetNames(const QStringList& names) {
    // The old run is blanked before the new names are written. Otherwise, going from five names to
    // two would leave Set2 to Set4 in place, and fieldSetNames() would still return them. The loop
    // stops at the same point as that reader.
    for (int n = 0; !file_.read(kFieldSets, QStringLiteral("Set%1").arg(n)).isEmpty(); ++n)
        file_.write(kFieldSets, QStringLiteral("Set%1").arg(n), QString());
    for (int n = 0; n < names.size(); ++n)
        file_.write(kFieldSets, QStringLiteral("Set%1").arg(n), names[n]);
}

QString Settings::fieldSetSection(const QString& setName) {
    QString section = QStringLiteral("Fields ") + setName;
    // The replacement runs over prefix and name together, so the space after "Fields" becomes an
    // underscore too.
    section.replace(QLatin1Char(' '), QLatin1Char('_'));
    return section;
}

FieldSetSettings Settings::fieldSet(const QString& setName) const {
    const QString section = fieldSetSection(setName);
    FieldSetSettings set;
    // Tests for presence and not for an empty value, so a field with a blank name keeps its number
    // and the fields after it are still read. Fld1 becomes fieldNames[0].
    for (int n = 1; file_.present(section, QStringLiteral("Fld%1").arg(n)); ++n)
        set.fieldNames.append(file_.read(section, QStringLiteral("Fld%1").arg(n)));
    // Key fields use their number as index, which is why keyFields has 22 entries and entry 0
    // stays unused. The bound must change together with that array and with the loop in
    // setFieldSet().
    for (int k = 1; k <= 21; ++k)
        set.keyFields[k] = roundHalfEven(file_.readNumber(section, QStringLiteral("KFd%1").arg(k)));
    set.quantityField = roundHalfEven(file_.readNumber(section, QStringLiteral("QtyFld")));
    return set;
}

void Settings::setFieldSet(const QString& setName, const FieldSetSettings& set) {
    const QString section = fieldSetSection(setName);
    // Dropping the section first removes field names beyond the new count as well as the key
    // fields and quantity field that are now 0, since the code below skips those instead of
    // writing them.
    file_.removeSection(section);
    for (int n = 0; n < set.fieldNames.size(); ++n)
        file_.write(section, QStringLiteral("Fld%1").arg(n + 1), set.fieldNames[n]);
    for (int k = 1; k <= 21; ++k)
        if (set.keyFields[k] > 0)
            file_.writeNumber(section, QStringLiteral("KFd%1").arg(k), set.keyFields[k]);
    if (set.quantityField > 0)
        file_.writeNumber(section, QStringLiteral("QtyFld"), set.quantityField);
}

void Settings::removeFieldSet(const QString& setName) {
    file_.removeSection(fieldSetSection(setName));
}

// [Marlovex]
CncFolderSettings Settings::cncFolders() const {
    CncFolderSettings c;
    const QString byName = text("Marlovex", "SelectMirrorByName");
    // Accepts the word "True" in any case, as setCncFolders() writes it, and also a nonzero number
    // such as 1.
    c.selectMirrorByName = byName.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                           leadingNumber(byName) != 0;
    c.mirrorCharName = text("Marlovex", "MirrorCharName");
    c.mirrorCharCmt = text("Marlovex", "MirrorCharCmt");
    c.mirrorStdCharName = text("Marlovex", "MirrorStdCharName");
    c.mirrorStdCharCmt = text("Marlovex", "MirrorStdCharCmt");
    for (int n = 1;; ++n) {
        const QString key = QStringLiteral("Path%1").arg(n);
        // The end marker is passed as the default, so getting it back means that the key is
        // missing. A blank entry therefore does not end the list; it is skipped because it is
        // shorter than two characters.
        const QString path = file_.readRaw(kMarlovex, key, ProfileFile::kEndMarker);
        if (path == ProfileFile::kEndMarker) break;
        if (path.size() >= 2) c.paths.append(path);
    }
    // A missing INDEX must differ from a stored 0, hence the separate test and the -1.
    c.index = file_.present(kMarlovex, QStringLiteral("INDEX")) ? number("Marlovex", "INDEX") : -1;
    return c;
}

void Settings::setCncFolders(const CncFolderSettings& c) {
    file_.write(kMarlovex, QStringLiteral("SelectMirrorByName"),
                c.selectMirrorByName ? QStringLiteral("True") : QStringLiteral("False"));
    file_.write(kMarlovex, QStringLiteral("MirrorCharName"), c.mirrorCharName);
    file_.write(kMarlovex, QStringLiteral("MirrorCharCmt"), c.mirrorCharCmt);
    file_.write(kMarlovex, QStringLiteral("MirrorStdCharName"), c.mirrorStdCharName);
    file_.write(kMarlovex, QStringLiteral("MirrorStdCharCmt"), c.mirrorStdCharCmt);
    // Blanks the old paths first so that a shorter list does not keep the tail of a longer one.
    // Old keys that remain as blank entries are passed over by cncFolders().
    for (int n = 1; file_.present(kMarlovex, QStringLiteral("Path%1").arg(n)); ++n)
        file_.write(kMarlovex, QStringLiteral("Path%1").arg(n), QString());
    for (int n = 0; n < c.paths.size(); ++n)
        file_.write(kMarlovex, QStringLiteral("Path%1").arg(n + 1), c.paths[n]);
    // An index of -1 is stored as such and reads back like a missing key.
    file_.write(kMarlovex, QStringLiteral("INDEX"), QString::number(c.index));
}

// [MachineFields]
const QStringList& Settings::machineFieldCodes() {
    static const QStringList codes = {
        QStringLiteral("SFN"), QStringLiteral("SFM"), QStringLiteral("SFS"), QStringLiteral("SFA"),
        QStringLiteral("SFT"), QStringLiteral("SFR"), QStringLiteral("BFN"), QStringLiteral("BFM"),
        QStringLiteral("FFN"), QStringLiteral("FFM"), QStringLiteral("BFS"), QStringLiteral("BFA"),
        QStringLiteral("BFT"), QStringLiteral("BFR"), QStringLiteral("FFS"), QStringLiteral("FFA"),
        QStringLiteral("FFT"), QStringLiteral("FFR")};
    return codes;
}

// An empty stored letter is returned as an empty string; only the marker, handed in as default for
// a missing key, gives nullopt. Callers must keep the two cases apart.
std::optional<QString> Settings::machineFieldCode(const QString& code) const {
    const QString value =
        file_.readRaw(kMachineFields, QStringLiteral("FieldCode_") + code, ProfileFile::kEndMarker);
    if (value == ProfileFile::kEndMarker) return std::nullopt;
    return value;
}

// Uses the same marker test as machineFieldCode(), so a stored 0 stays distinct from a missing
// flag.
std::optional<int> Settings::machineFieldFlag(const QString& code) const {
    const QString value =
        file_.readRaw(kMachineFields, QStringLiteral("FieldFlag_") + code, ProfileFile::kEndMarker);
    if (value == ProfileFile::kEndMarker) return std::nullopt;
    return roundHalfEven(leadingNumber(value));
}

void Settings::setMachineField(const QString& code, const QString& letter, int flag) {
    file_.write(kMachineFields, QStringLiteral("FieldCode_") + code, letter);
    file_.writeNumber(kMachineFields, QStringLiteral("FieldFlag_") + code, flag);
}

QString Settings::halfLimitX() const {
    return text("MachineFields", "HalfLimitX");
}
QString Settings::halfLimitY() const {
    return text("MachineFields", "HalfLimitY");
}
void Settings::setHalfLimits(const QString& x, const QString& y) {
    file_.write(kMachineFields, QStringLiteral("HalfLimitX"), x);
    file_.write(kMachineFields, QStringLiteral("HalfLimitY"), y);
}

// [PageLayout]
namespace {
// Pairs a key ending with the struct member it fills, so that pageLayouts() and setPageLayout()
// share one table and a new value needs a single new row. The ending follows "Page" and the
// number: row "_Width" of layout 2 is Page2_Width.
struct PageKey {
    const char* suffix;
    QString PageLayoutEntry::*member;
};
const PageKey kPageKeys[] = {
    {"_Name", &PageLayoutEntry::name},          {"_Width", &PageLayoutEntry::width},
    {"_Height", &PageLayoutEntry::height},      {"_Top", &PageLayoutEntry::top},
    {"_Left", &PageLayoutEntry::left},          {"_VSpace", &PageLayoutEntry::vSpace},
    {"_HSpace", &PageLayoutEntry::hSpace},      {"_PageHeight", &PageLayoutEntry::pageHeight},
    {"_PageWidth", &PageLayoutEntry::pageWidth}};
}  // namespace

std::vector<PageLayoutEntry> Settings::pageLayouts() const {
    std::vector<PageLayoutEntry> layouts;
    // The _Name key alone decides whether a layout exists. If Page2_Name is missing, layout 3 is
    // not reached even when its keys are there; the other values of a layout may be missing and
    // are then empty.
    for (int n = 1; file_.present(kPageLayout, QStringLiteral("Page%1_Name").arg(n)); ++n) {
        PageLayoutEntry e;
        for (const PageKey& k : kPageKeys)
            e.*k.member = file_.readRaw(
                kPageLayout, QStringLiteral("Page%1").arg(n) + QLatin1String(k.suffix), QString());
        layouts.push_back(e);
    }
    return layouts;
}

// Numbers start at 1, and layout n sits at index n - 1 of what pageLayouts() returns. Storing a
// number more than one past the last layout leaves a gap that the reader does not cross.
void Settings::setPageLayout(int number, const PageLayoutEntry& e) {
    for (const PageKey& k : kPageKeys)
        file_.write(kPageLayout, QStringLiteral("Page%1").arg(number) + QLatin1String(k.suffix),
                    e.*k.member);
}

// [PageLayoutDefault]
namespace {
// Same scheme as the table for named layouts, but with whole key names. PLoHeight and PageHeight
// are different values, stored in height and pageHeight, and must not be swapped.
struct DefaultKey {
    const char* key;
    QString PageLayoutDefault::*member;
};
const DefaultKey kDefaultKeys[] = {
    {"PLoName", &PageLayoutDefault::name},           {"PLoLabWidth", &PageLayoutDefault::labWidth},
    {"PLoLabHeight", &PageLayoutDefault::labHeight}, {"PLoTop", &PageLayoutDefault::top},
    {"PLoLeft", &PageLayoutDefault::left},           {"PLoVSpace", &PageLayoutDefault::vSpace},
    {"PLoHSpace", &PageLayoutDefault::hSpace},       {"PLoHeight", &PageLayoutDefault::height},
    {"PLoWidth", &PageLayoutDefault::width},         {"LabPerPage", &PageLayoutDefault::labPerPage},
    {"Shape1Top", &PageLayoutDefault::shape1Top},    {"Shape1Left", &PageLayoutDefault::shape1Left},
    {"PageHeight", &PageLayoutDefault::pageHeight},  {"PageWidth", &PageLayoutDefault::pageWidth}};
}  // namespace

PageLayoutDefault Settings::pageLayoutDefault() const {
    PageLayoutDefault page;
    for (const DefaultKey& k : kDefaultKeys) page.*k.member = text("PageLayoutDefault", k.key);
    return page;
}

void Settings::setPageLayoutDefault(const PageLayoutDefault& page) {
    for (const DefaultKey& k : kDefaultKeys)
        file_.write(kPageLayoutDefault, QLatin1String(k.key), page.*k.member);
}

// [LabelDialogBox], [DirDialogBox]: plain numbers without the leading space
DialogPlace Settings::labelDialogPlace() const {
    // The values fill DialogPlace by position, so top has to come before left as in the struct.
    return {number("LabelDialogBox", "Top"), number("LabelDialogBox", "Left")};
}
void Settings::setLabelDialogPlace(const DialogPlace& place) {
    file_.write(QStringLiteral("LabelDialogBox"), QStringLiteral("Top"),
                QString::number(place.top));
    file_.write(QStringLiteral("LabelDialogBox"), QStringLiteral("Left"),
                QString::number(place.left));
}
DialogPlace Settings::dirDialogPlace() const {
    return {number("DirDialogBox", "Top"), number("DirDialogBox", "Left")};
}
void Settings::setDirDialogPlace(const DialogPlace& place) {
    file_.write(QStringLiteral("DirDialogBox"), QStringLiteral("Top"), QString::number(place.top));
    file_.write(QStringLiteral("DirDialogBox"), QStringLiteral("Left"),
                QString::number(place.left));
}
QString Settings::dirDialogLastDir() const {
    return text("DirDialogBox", "LastDir");
}
void Settings::setDirDialogLastDir(const QString& dir) {
    file_.write(QStringLiteral("DirDialogBox"), QStringLiteral("LastDir"), dir);
}

}  // namespace varnook
