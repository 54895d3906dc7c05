/*
 * Builds app and data update requests straight from their constructors and checks the archive or
 * XML file name each kind reports and the field values a new request starts with.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/update_request.h"

namespace {

TEST(UpdateRequest, FileNamesByKind) {
  struct Case {
    std::shared_ptr<UpdateRequest> request;
    std::wstring file;
  };
  // An app's non-empty second argument is joined with a plus, so "abc" and "x" give
  // abc+x-1.2.3.4.zip, while an empty one drops the plus too. Data requests run both parts
  // together without a separator or version.
  const Case cases[] = {
      {std::make_shared<UpdateRequestApp>(L"abc", L"", L"1.2.3.4"), L"abc-1.2.3.4.zip"},
      {std::make_shared<UpdateRequestApp>(L"abc", L"x", L"1.2.3.4"), L"abc+x-1.2.3.4.zip"},
      {std::make_shared<UpdateRequestApp>(L"ledger", L"cmn_tax", L"1.0.0.7"), L"ledger+cmn_tax-1.0.0.7.zip"},
      {std::make_shared<UpdateRequestData>(L"abc", L"def"), L"abcdef.xml"},
      {std::make_shared<UpdateRequestData>(L"ledger", L""), L"ledger.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.request->GetFileName(), c.file);
}

TEST(UpdateRequest, NewRequestState) {
  UpdateRequestApp app(L"abc", L"m", L"1.2.3.4");
  EXPECT_EQ(app.status, UpdateRequest::StatusNew);
  EXPECT_FALSE(app.is_protected);
  EXPECT_TRUE(app.is_archive);
  EXPECT_EQ(app.ver, L"1.2.3.4");
  // Both version fields start from the one constructor argument; only `ver` changes below.
  EXPECT_EQ(app.ver_current, L"1.2.3.4");
  EXPECT_TRUE(app.md5.empty() && app.name.empty() && app.details.empty());

  // The offered version replaces `ver`, and the file name follows it.
  app.ver = L"1.2.3.5";
  EXPECT_EQ(app.GetFileName(), L"abc+m-1.2.3.5.zip");
  EXPECT_EQ(app.ver_current, L"1.2.3.4");

  UpdateRequestData data(L"abc", L"def");
  EXPECT_FALSE(data.is_archive);
  EXPECT_TRUE(data.ver.empty() && data.ver_current.empty());
  EXPECT_EQ(data.client, L"def");
}

}  // namespace
