// A file of its own: the library's call that encodes without a raster is
// imported only by the programs that use it.
#include "zint/uZintBarcode.h"

#include <zint.h>

TZintModules TZintBarcode::EncodeToModules() {
    ResetSymbol();
    const int result =
        ZBarcode_Encode(symbol_.get(), reinterpret_cast<const unsigned char*>(data_.c_str()),
                        static_cast<int>(data_.size()));
    RaiseOnEncodeError(result);
    TZintModules modules;
    modules.width = symbol_->width;
    modules.rows = symbol_->rows;
    modules.dark.reserve(static_cast<std::size_t>(modules.width) *
                         static_cast<std::size_t>(modules.rows));
    for (int row = 0; row < modules.rows; ++row)
        for (int column = 0; column < modules.width; ++column)
            modules.dark.push_back(static_cast<std::uint8_t>(
                (symbol_->encoded_data[row][column >> 3] >> (column & 7)) & 1));
    return modules;
}
