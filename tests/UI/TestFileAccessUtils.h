#pragma once
// A file-access object for interface tests: every access is allowed unless
// refused, and each file or folder chooser answers with the next queued
// path (nothing chosen once the queue is empty). Records what was asked.
// Folders are asked about from job threads too (an import saves its panels
// side by side), so the record is kept under a lock; the program's own
// object keeps nothing and needs none.

#include "App/App/FileAccessUtils.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TestFileAccessUtils : public FileAccessUtils {
public:
    struct Request {
        std::string kind;
        std::string startPath;
        std::string message;
    };

    void stopAccess() override {}
    bool pathInSandbox(const std::string&) const override { return false; }
    bool isAllowedFileOrFolder(const std::string&, bool) override { return allow; }
    bool allowFile(const std::string& path, std::string& granted, const std::string&, bool) override {
        granted = path;
        return allow;
    }
    bool allowFolder(const std::string& path, const std::string& message, bool) override {
        record({"allowFolder", path, message});
        return allow;
    }
    bool openFile(const std::string& start, std::string& chosen, const std::string&, const std::string&,
                  const std::string& message) override {
        return answer("openFile", start, chosen, message);
    }
    bool openFile(const std::string& start, std::string& chosen, const std::map<std::string, std::string>& filters,
                  const std::string& message) override {
        lastFilters = filters;
        return answer("openFile", start, chosen, message);
    }
    bool openFiles(const std::string& start, std::vector<std::string>& chosen, const std::string&,
                   const std::string&, const std::string& message) override {
        return answerList(start, chosen, message);
    }
    bool openFiles(const std::string& start, std::vector<std::string>& chosen,
                   const std::map<std::string, std::string>& filters, const std::string& message) override {
        lastFilters = filters;
        return answerList(start, chosen, message);
    }
    bool openFolder(const std::string& start, std::string& chosen, const std::string& message, bool) override {
        return answer("openFolder", start, chosen, message);
    }
    bool saveFile(const std::string& start, std::string& chosen, const std::string&, const std::string&,
                  const std::string& message) override {
        return answer("saveFile", start, chosen, message);
    }
    bool saveFile(const std::string& start, std::string& chosen, const std::map<std::string, std::string>&,
                  const std::string& message) override {
        return answer("saveFile", start, chosen, message);
    }

    bool allow = true;
    std::deque<std::string> answers;
    // The answers of the several-files choosers.
    std::deque<std::vector<std::string>> listAnswers;
    std::vector<Request> requests;
    // The file types the last chooser offered.
    std::map<std::string, std::string> lastFilters;

private:
    void record(Request request) {
        const std::lock_guard<std::mutex> lock(m_requestsMutex);
        requests.push_back(std::move(request));
    }
    std::mutex m_requestsMutex;

    bool answerList(const std::string& start, std::vector<std::string>& chosen, const std::string& message) {
        record({"openFiles", start, message});
        if (listAnswers.empty())
            return false;
        chosen = listAnswers.front();
        listAnswers.pop_front();
        return true;
    }
    bool answer(const char* kind, const std::string& start, std::string& chosen, const std::string& message) {
        record({kind, start, message});
        if (answers.empty())
            return false;
        chosen = answers.front();
        answers.pop_front();
        return true;
    }
};
