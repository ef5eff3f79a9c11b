// Two in-place runs of tsurane-cli on one file, started together, take
// turns: the first to lock the file answers, the other waits, then reads
// that answer and refuses it. Natively and under Wine, every way round.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#define JW_GEN_BIG_NO_MAIN
#include "bench/gen_big.cpp"
#include "tests/helpers/process.h"
#include "tests/testutil.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadBytes;
using testutil::WriteBytes;

// Large enough that a run lasts far longer than starting a second process
// (a fifth of a second natively, more under Wine), small enough for a few
// rounds in seconds.
constexpr int64_t kEntities = 100000;

TEST(CliLock, TwoRunsInPlaceOnOneFileTakeTurns) {
  testutil::TempDir dir;
  const fs::path file = dir.FilePath("JWC_TEMP.TXT"), logs = dir.FilePath("logs");
  fs::create_directory(logs);
  std::u16string text;
  genbig::GenerateExchangeText(kEntities, text);
  std::string host;
  ASSERT_TRUE(genbig::Encode(text, true, host));

  const char* const choices[] = {"--horizontal", "--vertical"};
  std::string answers[2];
  for (int c : {0, 1}) {
    WriteBytes(file, host);
    testutil::TChild one;
    ASSERT_TRUE(one.Start({JW_CLI, choices[c], file.string()}, {}, logs / "out", logs / "err"));
    ASSERT_EQ(0, one.Wait()) << ReadBytes(logs / "err");
    answers[c] = ReadBytes(file);
  }
  ASSERT_NE(answers[0], answers[1]);

  const std::string refusal = ": already processed by this tool: its first line is \"hd\"";
  int firstWon = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const int first = round % 2, second = 1 - first;  // h then v, v then h
    WriteBytes(file, host);
    testutil::TChild a, b;
    ASSERT_TRUE(a.Start({JW_CLI, choices[first], file.string()}, {}, logs / "a.out", logs / "a.err"));
    ASSERT_TRUE(b.Start({JW_CLI, choices[second], file.string()}, {}, logs / "b.out", logs / "b.err"));
    const int statusA = a.Wait(), statusB = b.Wait();
    const std::string errA = ReadBytes(logs / "a.err"), errB = ReadBytes(logs / "b.err");
    ASSERT_TRUE((statusA == 0 && statusB == 1) || (statusA == 1 && statusB == 0)) << statusA << " " << statusB << "\n"
                                                                                  << errA << errB;
    const int winner = statusA == 0 ? first : second;
    // The loser may have said that it waits (when the winner took long): that
    // line goes, with its line end ("\r\n" from the Windows build's stderr).
    std::string loserErr = statusA == 0 ? errB : errA;
    const std::string waiting = "tsurane-cli: waiting for another run on " + file.string();
    if (loserErr.starts_with(waiting)) loserErr.erase(0, loserErr.find('\n', waiting.size()) + 1);
    EXPECT_TRUE(loserErr.starts_with("tsurane-cli: " + file.string() + refusal)) << loserErr;
    EXPECT_TRUE(ReadBytes(file) == answers[winner]) << "the file is not the winner's whole answer";
    firstWon += winner == first;
  }
  std::cout << "[ rounds   ] the run started first answered in " << firstWon << " of 4\n";
}

}  // namespace
