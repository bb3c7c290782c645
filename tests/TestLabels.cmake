# Tests too slow for a sanitizer build, by the label that the sanitizer runs leave out.
# A whole learn with the learn job's full budget takes minutes under ThreadSanitizer; the same
# parallel search runs there in the shorter learner tests.
set_tests_properties(LearnJob.RunsOnTheLearnExecutorWithTheFullBudget PROPERTIES LABELS not-tsan)
