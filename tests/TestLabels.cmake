# Tests too slow for a sanitizer build, by the label that the sanitizer runs leave out.
# A whole learn with the learn job's full budget takes minutes under ThreadSanitizer; the same
# parallel search runs there in the shorter learner tests.
set_tests_properties(LearnJob.RunsOnTheLearnExecutorWithTheFullBudget PROPERTIES LABELS not-tsan)

# A stopped learn must free the learn executor within a latency: measured alone, not beside
# other learns competing for the cores.
set_tests_properties(
  MainWindowLearn.ACancelledLearnShowsNothingAndFreesTheExecutor
  MainWindowLearn.AnEditCancelsALearnInFlight
  MainWindowLearn.ClosingTheWindowMidLearnStopsTheJob
  MainWindowLearnDeathTest.ExitWithALearnInFlightEndsWithinTheStopLatency
  PROPERTIES RUN_SERIAL TRUE)
