#pragma once

#include <QString>
#include <vector>

#include "partdata/ProgramList.h"

namespace varnook {

class Settings;

/// What the CNC program select window needs from the program: the data type, the CNC folders
/// and where its rows go. The program state provides it.
class ProgramListHost {
public:
    virtual ~ProgramListHost() = default;
    virtual Settings& settings() = 0;
    virtual int dataTypeCode() const = 0;
    virtual const QString& dataFileName() const = 0;
    virtual void setDataFile(const QString& folder, const QString& name) = 0;
    /// Fills the part table from the list's rows; the number of rows made.
    virtual int importProgramList(const std::vector<ProgramRow>& rows) = 0;
    virtual void setFolderListMode(bool on) = 0;
    virtual QString cncFolderPath(const QString& stored) const = 0;
    /// Makes `folder` the CNC folder of this run; an error text, "" when it could be read.
    virtual QString chooseCncFolder(const QString& folder) = 0;
    /// Why a table print may not write `output` (a file the current job reads), "" when it may.
    virtual QString printOutputRefusal(const QString& output) = 0;
};

}  // namespace varnook
