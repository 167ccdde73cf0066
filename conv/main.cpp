// convtranslations: a PO file's translations in an 8-bit charset, with its map.
#include "conv/ConvertRun.h"
#include "platform/FileCommand.h"

#include <ostream>

int main(int argc, char** argv) {
    return mkt::runFileCommand([&](std::ostream& out, std::ostream& err) {
        int status = mkt::conv::runConvert(argc, argv, out, err);
        // A report that could not be written (a closed pipe, a full disk) is
        // a failure, not a clean status.
        if (!out.flush()) {
            err << "convtranslations: could not write to standard output\n";
            status = status == 0 ? 1 : status;
        }
        return status;
    });
}
