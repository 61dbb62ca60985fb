#pragma once

#include <zint.h>

#include <memory>

namespace varnook {

struct ZintSymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

/// A zint symbol that deletes itself.
using ZintSymbol = std::unique_ptr<zint_symbol, ZintSymbolDeleter>;

}  // namespace varnook
