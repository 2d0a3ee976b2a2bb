/*
 * Routes each kind of output either to a pending file or to standard output. The constructor
 * settles the route once in `places_`, indexed by kind, and the write methods look it up there,
 * doing nothing for a kind without a place. `OutputsConflict` needs no `RunOutputs`, so a list can
 * be checked before any temporary file is made. `Commit` comes after the last write.
 */
#include "fit/run_outputs.h"

#include <QLatin1String>
#include <cstdio>

#include "report/report_file.h"

namespace kinora {

namespace {

bool IsStandardStream(const QString& path) { return path == QLatin1String("-"); }

std::string OptionName(OutputKind kind) { return std::string(OutputOptionNames[static_cast<std::size_t>(kind)]); }

}  // namespace

std::optional<std::string> OutputsConflict(const std::vector<NamedOutput>& outputs, const QString& dataPath)
{
    const bool dataIsFile = !IsStandardStream(dataPath);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedOutput& output = outputs[i];
        const std::string path = output.path.toStdString();
        const bool stream = IsStandardStream(output.path);
        if (!stream && dataIsFile && FileIdentity(output.path) == FileIdentity(dataPath))
            return OptionName(output.kind) + " names the data file " + path + ", which it would overwrite";
        // Looks only backwards, so each pair is compared once: output 2 is checked against 0 and
        // 1.
        for (std::size_t j = 0; j < i; ++j) {
            const NamedOutput& earlier = outputs[j];
            // Past this test both are streams or both are files, so `stream` alone decides below.
            if (stream != IsStandardStream(earlier.path))
                continue;
            if (stream)
                return OptionName(earlier.kind) + " and " + OptionName(output.kind) + " both name standard output";
            if (FileIdentity(output.path) == FileIdentity(earlier.path))
                return OptionName(earlier.kind) + " and " + OptionName(output.kind) + " name the same file " + path;
        }
    }
    return std::nullopt;
}

RunOutputs::RunOutputs(const std::vector<NamedOutput>& outputs)
{
    for (const NamedOutput& output : outputs)
        places_[static_cast<std::size_t>(output.kind)] =
            IsStandardStream(output.path) ? StandardOutput : files_.Add(output.path);
}

void RunOutputs::WriteText(OutputKind kind, std::string_view text) { WriteBytes(kind, TextBytes(kind, text)); }

std::string RunOutputs::TextBytes(OutputKind kind, std::string_view text) const
{
    // `places_` does not change after construction, so this read needs no lock.
    const std::optional<std::size_t>& place = places_[static_cast<std::size_t>(kind)];
    if (!place)
        return {};
    if (*place == StandardOutput)
        return std::string(text);
    return ReportFileBytes(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).toStdString();
}

void RunOutputs::WriteBytes(OutputKind kind, std::string_view bytes)
{
    const std::optional<std::size_t>& place = places_[static_cast<std::size_t>(kind)];
    if (!place)
        return;
    // `StandardOutput` is the largest `size_t`, not an index, so it must be ruled out before
    // `files_` is used.
    if (*place == StandardOutput)
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    else
        files_.Write(*place, bytes);
}

bool RunOutputs::Commit()
{
    files_.Commit();
    // The error flag also catches an earlier `fwrite` that failed, which a successful flush would
    // not show. The files are already committed by now, even if this returns false.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace kinora
