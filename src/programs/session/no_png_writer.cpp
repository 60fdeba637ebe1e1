// A build without libpng (the browser page) makes no screenshots: nothing
// there asks for one, and were anything to, it would be told so.
#include "programs/session/png_writer.h"

bool encodeScreenPng(const SoftwareScreen&, std::string&, std::string& error) {
    error = "this build makes no PNG pictures";
    return false;
}
