#pragma once
// The outputs of one kinora-fit run, all or nothing: each file is written to its temporary file as the
// results come, and they all take their places only when every one is complete; `-` names standard
// output instead of a file.

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_replacements.h"

namespace kinora {

enum class OutputKind { Report, Summary, Nca, Plots };
inline constexpr std::size_t OutputKindCount = 4;
// By OutputKind.
inline constexpr std::array<std::string_view, OutputKindCount> OutputOptionNames = {"--report", "--summary", "--nca",
                                                                                    "--plots"};

struct NamedOutput {
    OutputKind kind = OutputKind::Summary;
    QString path;  // "-" for standard output
};

// Why the outputs named cannot be written as asked, or none: an output naming the data file (which it
// would destroy), two naming one file, or two naming standard output. Files are compared as
// FileIdentity compares them, not by the spelling of their names.
std::optional<std::string> OutputsConflict(const std::vector<NamedOutput>& outputs, const QString& dataPath);

class RunOutputs {
public:
    // Every file's temporary file is made now. Throws CannotCreateFault.
    explicit RunOutputs(const std::vector<NamedOutput>& outputs);

    bool Has(OutputKind kind) const { return places_[static_cast<std::size_t>(kind)].has_value(); }

    // Text of a report or a summary, lines ended by "\n": a file takes it as "Save As..." saves a report
    // (CR LF, the locale's encoding); standard output as it stands. Nothing where the kind is not named.
    void WriteText(OutputKind kind, std::string_view text);
    // Bytes as they stand.
    void WriteBytes(OutputKind kind, std::string_view bytes);
    // The bytes WriteText writes for `text`; from any thread, so that the writing itself is short.
    std::string TextBytes(OutputKind kind, std::string_view text) const;

    // Every file into its place. Throws CannotCreateFault; false when standard output failed.
    bool Commit();

private:
    static constexpr std::size_t StandardOutput = static_cast<std::size_t>(-1);
    FileReplacements files_;
    std::array<std::optional<std::size_t>, OutputKindCount> places_{};  // a file of files_, or StandardOutput
};

}  // namespace kinora
