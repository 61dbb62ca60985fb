#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "base/ProfileFile.h"

namespace varnook {

/// The preference values of the Preferences window, as the print jobs take them.
struct Preferences {
    QString drillSize = QStringLiteral("30");  ///< text of the hole size box; below 10 reads as 30
    bool drillFill = false;                    ///< drill holes as hollow circles
    bool header = false;                       ///< print a page header
    bool suppressErrors = false;               ///< " Suppress F6 Errors"
    QString ecl;                               ///< PDF417 error correction, as typed
    QString pdfDpi, pdfScale, pdfPixShave;     ///< as typed
    bool verifyBarcodes =
        false;        ///< [PDFPrinting] VerifyBarcodes: every barcode printed is read back
    int cupMode = 0;  ///< 0 "As Prg", 1 "Inch", 2 "MM"
    double maxZoom = 0, minZoom = 0;  ///< [Preview]
};

/// The saw feed switches of [CommSpecs].
struct FeedSettings {
    bool fromSerialPort = false;
    bool fromFileScan = false;
    QString fileScanPath;
    int dataMethod = 0;  ///< 1 complete record, 2 index by unique ID, 3 index by program name
    int dataFieldNumber = 0;
    /// SerialQuietMs: quiet on the serial line after which an unterminated record is taken alone
    /// (missing or not above 0: 1000; at most 60000). Set by hand; never written.
    int serialQuietMs = 1000;
    /// [Journal] ReprintPrefix: a record "REPRINT,<key>" prints the key's last label again
    /// ("REPRINT" when absent; an empty value: no record does).
    QString reprintPrefix = QStringLiteral("REPRINT");
};

/// The serial port keys of [CommSpecs].
struct PortSettings {
    int port = 1;
    QString baudRate, parity, bits, stopBits;
    int handShake = 0;
};

/// [RawPorts]: the devices that the port names stand for, and the label printer's port. Only
/// these are ever opened for raw output.
struct RawPortSettings {
    QString com[4];       ///< COM1 .. COM4
    QString lpt[2];       ///< LPT1, LPT2
    QString printerPort;  ///< the label printer's port name, such as "LPT1:"
    /// The device of a port name ("COM1" .. "COM4", "LPT1", "LPT2"; any case); empty when unset.
    QString device(const QString& portName) const;
    /// The device the saw's port n opens: COMn, else /dev/ttyS<n-1>.
    QString sawPortDevice(int port) const;
};

/// One named field set: field names by number (index 0 unused) and key fields 1..21.
struct FieldSetSettings {
    QStringList fieldNames;           ///< fieldNames[n - 1] is the name of data field n
    std::array<int, 22> keyFields{};  ///< keyFields[k] = data field of key field k, 0 = none
    int quantityField = 0;  ///< "QtyFld": the data field holding a row's label count, 0 = none
};

/// [Marlovex]: the CNC program folders and mirror detection.
struct CncFolderSettings {
    bool selectMirrorByName = false;
    QString mirrorCharName, mirrorCharCmt, mirrorStdCharName, mirrorStdCharCmt;
    QStringList paths;
    int index = -1;
};

/// One named page layout of [PageLayout] (inches as decimal text).
struct PageLayoutEntry {
    QString name, width, height, top, left, vSpace, hSpace, pageHeight, pageWidth;
};

/// [PageLayoutDefault]: the page of new labels.
struct PageLayoutDefault {
    QString name, labWidth, labHeight, top, left, vSpace, hSpace, height, width, labPerPage,
        shape1Top, shape1Left, pageHeight, pageWidth;
};

/// Position of a dialog remembered as plain numbers ([LabelDialogBox], [DirDialogBox]).
struct DialogPlace {
    int top = 0;
    int left = 0;
};

/// Named accessors for every section and key of QUORLB.INI, with the defaults that the
/// program applies when a key is absent.
class Settings {
public:
    static inline const QString kFileName = QStringLiteral("QUORLB.INI");

    explicit Settings(ProfileFile& file) : file_(file) {}
    ProfileFile& file() const { return file_; }

    // [WindowPosition], twips
    int mainTop() const;
    int mainLeft() const;
    void setMainPosition(int top, int left);
    int mainWidth() const;  ///< 0 when never saved
    int mainHeight() const;
    void setMainSize(int width, int height);
    int previewTop() const;
    int previewLeft() const;
    int previewWidth() const;
    int previewHeight() const;
    void setPreviewPlace(int top, int left, int width, int height);
    int designerTop() const;
    int designerLeft() const;
    int designerWidth() const;  ///< 0 when never saved
    int designerHeight() const;
    void setDesignerPlace(int top, int left, int width, int height);

    // [LabelSourcePaths]
    QString pxoutPrefix() const;  ///< "PXout" when absent
    /// The CNC program folder of part-list labels (Custom CSV, PXOut), as written: a relative
    /// folder is taken from the program home. Empty when none was chosen.
    QString partListCncFolder() const;
    void setPartListCncFolder(const QString& folder);

    // [CommSpecs]
    FeedSettings feed() const;
    void setFeed(const FeedSettings& feed);
    PortSettings port() const;
    void setPort(const PortSettings& port);

    // [RawPorts] (the offcut printer from the Serial Port window, the rest set up by hand)
    RawPortSettings rawPorts() const;
    /// The label printer's port for offcut labels ("LPT1:" and the like, as PrinterPort holds
    /// it) and, for one of the six port names, the device it stands for.
    void setOffcutPrinter(const QString& printerPort, const QString& device);

    // [PrinterOffsets]: per printer, "x,y" in twips by which every label moves on its pages
    /// (negative: left and up). Values that are not two whole numbers within
    /// kMaxPrinterOffset read as no offset.
    static constexpr int kMaxPrinterOffset = 14400;  ///< ten inches
    QPoint printerOffset(const QString& printer) const;
    /// Stores the offset (cut to the bounds); no offset removes the printer's key.
    void setPrinterOffset(const QString& printer, QPoint twips);
    /// The key a printer's name is stored under: characters a key cannot hold ("=", "%",
    /// brackets, ";", controls, letters beyond ASCII, spaces at the ends) as %XX of UTF-8.
    static QString printerOffsetKey(const QString& printer);

    // [Preferences], [PDFPrinting], [Preview]
    Preferences preferences() const;
    /// Writes in the order of the Preferences window's OK.
    void setPreferences(const Preferences& prefs);
    double maxZoom() const;
    double minZoom() const;

    // [Label]
    QString lastLabelLayoutPath() const;
    QString lastLabelLayoutName() const;
    void setLastLabelLayout(const QString& folder, const QString& name);
    QString mirrorFlag() const;

    // [FieldSets] and [Fields_...]
    QStringList fieldSetNames() const;
    void setFieldSetNames(const QStringList& names);
    static QString fieldSetSection(const QString& setName);  ///< "My Set" -> "Fields_My_Set"
    FieldSetSettings fieldSet(const QString& setName) const;
    void setFieldSet(const QString& setName, const FieldSetSettings& set);
    void removeFieldSet(const QString& setName);

    // [Marlovex]
    CncFolderSettings cncFolders() const;
    void setCncFolders(const CncFolderSettings& folders);

    // [MachineFields]
    static const QStringList& machineFieldCodes();  ///< SFN, SFM, ... in storage order
    /// The stored letter of a field, or nothing when the key is absent ("END.-").
    std::optional<QString> machineFieldCode(const QString& code) const;
    std::optional<int> machineFieldFlag(const QString& code) const;
    void setMachineField(const QString& code, const QString& letter, int flag);
    QString halfLimitX() const;
    QString halfLimitY() const;
    /// The half limit texts as typed.
    void setHalfLimits(const QString& x, const QString& y);

    // [PageLayout]
    std::vector<PageLayoutEntry> pageLayouts() const;
    void setPageLayout(int number, const PageLayoutEntry& entry);

    // [PageLayoutDefault]
    PageLayoutDefault pageLayoutDefault() const;
    void setPageLayoutDefault(const PageLayoutDefault& page);

    // [LabelDialogBox], [DirDialogBox]
    DialogPlace labelDialogPlace() const;
    void setLabelDialogPlace(const DialogPlace& place);
    DialogPlace dirDialogPlace() const;
    void setDirDialogPlace(const DialogPlace& place);
    QString dirDialogLastDir() const;
    void setDirDialogLastDir(const QString& dir);

private:
    int number(const char* section, const char* key) const;
    QString text(const char* section, const char* key) const;
    /// [WindowPosition] WINDOWTop, WINDOWLeft, WINDOWWidth and WINDOWHeight.
    void writeWindowPlace(const QString& window, int top, int left, int width, int height);

    ProfileFile& file_;
};

}  // namespace varnook
