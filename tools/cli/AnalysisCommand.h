#pragma once

namespace tz4870 {

// One command per registered analysis (analyze, linearity, sine, ...), its
// options and --help made from the analysis's descriptor and its picture.
// Called once by main, after every picture has registered itself.
void RegisterAnalysisCommands();

}  // namespace tz4870
