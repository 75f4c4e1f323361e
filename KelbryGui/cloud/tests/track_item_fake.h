// Traced files as Brannock hands them out, built by hand for the cloud views' tests.
#pragma once
#include <brannock/brannock.h>

#include <memory>
#include <string>
#include <vector>

// A traced file as Brannock hands it out, built by hand: engines, results and a result list.
struct FakeFile {
    FakeFile(const FakeFile&) = delete;
    FakeFile& operator=(const FakeFile&) = delete;
    CloudsecTrackItem item = {};
    std::vector<std::unique_ptr<CloudsecAntiItem>> engines;
    std::vector<std::unique_ptr<CloudsecResultItem>> results;

    // bad < 0: a file without engine results.
    FakeFile(const std::wstring& path, int bad, int engineCount = 14, UINT64 size = 100) {
        item.Path = rtlCreateString(path.c_str());
        item.BaseName = rtlCreateString(path.substr(path.rfind(L'\\') + 1).c_str());
        item.Kind = CLOUDSEC_KIND_DLL;
        item.Size = size;
        if (bad < 0) return;
        item.HasResults = 1;
        item.Suspicion = double(bad) / engineCount;
        item.Results = rtlCreatePointerList(engineCount);
        for (int i = 0; i < engineCount; ++i) {
            engines.push_back(std::make_unique<CloudsecAntiItem>());
            engines.back()->EngineName = rtlCreateString((L"Engine" + std::to_wstring(i)).c_str());
            results.push_back(std::make_unique<CloudsecResultItem>());
            results.back()->Engine = engines.back().get();
            results.back()->ResultText =
                rtlCreateString(i < bad ? (L"Trojan.N" + std::to_wstring(i)).c_str() : L"no found");
            rtlAddItemList(item.Results, results.back().get());
        }
    }
    ~FakeFile() {
        ObrtlDereferenceObject(item.Path);
        ObrtlDereferenceObject(item.BaseName);
        if (item.Results) ObrtlDereferenceObject(item.Results);
        for (auto& r : results) ObrtlDereferenceObject(r->ResultText);
        for (auto& e : engines) ObrtlDereferenceObject(e->EngineName);
    }
    std::wstring Path() const { return item.Path->Buffer; }
};
