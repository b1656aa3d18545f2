// libFuzzer target for the text-list loader that reads day files and the
// receipt text: no bytes may crash it, its lines hold no line break and no
// NUL, and a list written out reads back as the same list.

#include "platform/TextList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::TextList list = platform::TextList::fromBytes(bytes);
    for (const QString& line : list.lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')) || line.contains(QChar(0)))
            fail("a line holds a line break or a NUL");
    }
    const platform::TextList again = platform::TextList::fromBytes(list.toBytes());
    if (again.lines != list.lines || again.encoding != list.encoding)
        fail("a list written out does not read back as itself");
    return 0;
}
