// The server's form parser over any body, and its checked readers over the
// fields the endpoints read.
#include "server/Form.h"
#include "server/Refusal.h"
#include "support/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ebrin::server;
    try {
        const Form form = Form::parse(ebrin::fuzz::text(data, size));
        for (const char* key : {"secret", "name", "body", "language", "chapter", "scenario_id", "comment_id", ""}) {
            form.find(key);
            try {
                form.text(key, 64);
            } catch (const Refusal&) {
            }
            try {
                form.utf8(key, 140);
            } catch (const Refusal&) {
            }
            try {
                form.integer(key, -2147483648LL, 2147483647LL);
            } catch (const Refusal&) {
            }
        }
    } catch (const Refusal&) {
        // a malformed escape or a field given twice
    }
    return 0;
}
