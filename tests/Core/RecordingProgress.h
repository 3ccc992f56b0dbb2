/*
 * Keeps the values passed to setValue together with the id of the calling thread, so a test can
 * check both afterwards. Text, success and error calls are dropped.
 */
#pragma once
// A progress sink that records what it is told and on which thread.

#include "Core/ProgressIndicator.h"

#include <thread>
#include <vector>

class RecordingProgress : public ProgressIndicator {
public:
    void setText(const std::string&) override {}
    // The two vectors grow in step without a lock, so calls must not overlap.
    void setValue(int value) override {
        values.push_back(value);
        threads.push_back(std::this_thread::get_id());
    }
    void setMin(int value) override { minimum = value; }
    void setMax(int value) override { maximum = value; }
    int value() const override { return values.empty() ? start : values.back(); }
    int min() const override { return minimum; }
    int max() const override { return maximum; }
    void setSucess(bool) override {}
    void appendError(const std::string&) override {}

    std::vector<int> values;
    std::vector<std::thread::id> threads;
    int start = 0;
    int minimum = -1;
    int maximum = -1;
};
