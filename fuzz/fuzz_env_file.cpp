// The environment-file reader on arbitrary text: no crash, no hang, and every entry it gives has
// a non-empty key that occurs once.
#include "core/env_file.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Env::Entries entries = Env::parse(text);
    QSet<QString> keys;
    for (const auto &[key, value] : entries) {
        if (key.isEmpty() || key != key.trimmed() || keys.contains(key)) {
            std::fprintf(stderr, "bad key: [%s]\n", qPrintable(key));
            std::abort();
        }
        keys.insert(key);
    }
    return 0;
}
