/*
 * Sends data requests through UpdateEngine to the fixture's local server and compares the form
 * body that arrives, the bytes written back and the input left unread. A test first sets the
 * server's reply; Send then builds a fresh engine, runs one request over string streams and
 * returns the result with the output. The text after the option's first bar decides both the
 * module name and how the input is framed, and the tables pair such options with the body they
 * must produce or with a refusal.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine_fixture.h"
#include "engine/update_engine.h"

namespace {

// Least significant byte first, whatever the host's byte order: 25000 is 0x61A8 and becomes A8 61
// 00 00.
std::string Le32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  return out;
}

class DataRequest : public ServerMachine {
 protected:
  // Runs one request for application "ledger" with the input; returns its result and output.
  bool Send(const std::wstring& option, const std::string& input, std::string& output, size_t* left = nullptr) {
    UpdateEngine engine;
    std::istringstream in(input);
    std::ostringstream out;
    const bool ok = engine.SendDataRequest(option, new UpdateRequestApp(L"ledger", L"", L"1.0.0.0"), in, out);
    output = out.str();
    if (left) {
      // tellg returns -1 once the stream has failed or hit its end, so the flags are cleared
      // first; otherwise the count would come out one larger than the input.
      in.clear();
      *left = input.size() - static_cast<size_t>(in.tellg());
    }
    return ok;
  }
};

TEST_F(DataRequest, FramingsAndBodies) {
  // The length is passed because construction from a plain literal would stop at the embedded NUL
  // after five bytes.
  const std::string reply("reply\0with\r\nbinary \xff bytes", 26);
  server_.SetDataReply(testsupport::Reply::Ok(reply));
  const std::string big(25000, 'x');  // spans three blocks of input
  struct Case {
    std::wstring option;
    std::string input;
    std::string body;
  };
  // Without a leading digit the whole input goes out in base64. 0 and 1 read a four-byte length
  // and send base64, 2 reads the same length but percent-encodes the bytes, and 3 and 9 read ten
  // digits of text: 000000001A is hexadecimal 26, so "tail" is not sent. The module keeps its
  // letters, tax_2024 giving tax, and the application comes from the request, so "a|b|7M" still
  // sends ledger.
  const Case cases[] = {
      {L"ledger|Rates", "hi there", "action=data&app=ledger&module=Rates&data=aGkgdGhlcmU%3D"},
      {L"ledger|x_y-z", "", "action=data&app=ledger&module=xyz&data="},
      {L"ledger|0Rates", Le32(3) + "abcdef", "action=data&app=ledger&module=Rates&data=YWJj"},
      {L"ledger|1Rates", Le32(5) + "a b+c", "action=data&app=ledger&module=Rates&data=YSBiK2M%3D"},
      {L"ledger|2Tax", Le32(4) + "a&b=", "action=data&app=ledger&module=Tax&data=a%26b%3D"},
      {L"ledger|3tax_2024", "000000001A" + std::string("abcdefghijklmnopqrstuvwxyz") + "tail",
       "action=data&app=ledger&module=tax&data=abcdefghijklmnopqrstuvwxyz"},
      {L"ledger|9", "0000000003\x01\x02\x03", "action=data&app=ledger&module=&data=%01%02%03"},
      {L"ledger|2Big", Le32(25000) + big, "action=data&app=ledger&module=Big&data=" + big},
      {L"ledger|2Zero", Le32(0), "action=data&app=ledger&module=Zero&data="},
      // only the character right after the first bar frames the input
      {L"a|b|7M", "0000000001Z", "action=data&app=ledger&module=bM&data=MDAwMDAwMDAwMVo%3D"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_TRUE(Send(c.option, c.input, output)) << platform::ToUtf8(c.option);
    EXPECT_EQ(output, reply);
    ASSERT_FALSE(server_.Requests().empty());
    EXPECT_EQ(server_.Requests().back().body, c.body) << platform::ToUtf8(c.option);
  }
  EXPECT_EQ(server_.Requests().size(), std::size(cases));
}

TEST_F(DataRequest, FailsWithoutARequestOrWithoutOutput) {
  server_.SetDataReply(testsupport::Reply::Ok("answer"));
  struct Case {
    std::wstring option;
    std::string input;
    bool readsNothing;
  };
  // Where readsNothing is set the input must be left whole; the framed cases may consume part of
  // it before failing, so their remainder is not compared. Eight digits fall short of the ten
  // needed, and 0x80000000 is below zero as a signed 32-bit length.
  const Case cases[] = {
      {L"ledger", "data", true},                 // no bar
      {L"ledger|", "data", true},                // nothing after it
      {L"ledger|1Rates", "abc", false},          // shorter than the length prefix
      {L"ledger|3Rates", "00000000", false},
      {L"ledger|1Rates", Le32(10) + "abc", false},  // input ends before the length
      {L"ledger|3Rates", "FFFFFFFFFF" + std::string(100, 'x'), false},  // implausibly long
      {L"ledger|2Rates", Le32(0x80000000u) + "abc", false},             // negative
      {L"ledger|2Rates", Le32((64u << 20) + 1) + "abc", false},
  };
  for (const auto& c : cases) {
    std::string output;
    size_t left = 0;
    EXPECT_FALSE(Send(c.option, c.input, output, &left)) << platform::ToUtf8(c.option);
    EXPECT_TRUE(output.empty());
    if (c.readsNothing) {
      EXPECT_EQ(left, c.input.size()) << platform::ToUtf8(c.option);
    }
  }
  EXPECT_TRUE(server_.Requests().empty());

  UpdateEngine engine;
  std::istringstream in("x");
  std::ostringstream out;
  EXPECT_FALSE(engine.SendDataRequest(L"ledger|Rates", nullptr, in, out));
  EXPECT_TRUE(server_.Requests().empty());
}

// The program that asked gets the reply byte for byte, whatever it holds: nothing here reads it,
// so no guard of ours can withhold it.
TEST_F(DataRequest, RepliesPassUnreadWhateverTheyHold) {
  std::string deep = "<rates>";
  for (int i = 0; i < 300000; ++i) deep += "<r>";
  const std::string replies[] = {
      "<?xml version=\"1.0\" encoding=\"x-no-such\"?><rates><r>1</r></rates>",
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><rates/>",
      deep,
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + deep,
      "not XML <<< \xff",
  };
  for (const auto& reply : replies) {
    // The deep replies run to about 900,000 bytes, so a failure message shows just their start.
    SCOPED_TRACE(reply.substr(0, 60));
    server_.SetDataReply(testsupport::Reply::Ok(reply));
    std::string output;
    EXPECT_TRUE(Send(L"ledger|Rates", "payload", output));
    EXPECT_EQ(output, reply);
  }
}

TEST_F(DataRequest, ServerFailuresWriteNothing) {
  struct Case {
    testsupport::Reply reply;
    std::string output;
  };
  // An empty success counts as a failure just like an error status, and the error page must not
  // leak into the output.
  const Case cases[] = {
      {testsupport::Reply::Status(500, "server error page"), ""},
      {testsupport::Reply::Ok(""), ""},
  };
  for (const auto& c : cases) {
    server_.SetDataReply(c.reply);
    std::string output;
    EXPECT_FALSE(Send(L"ledger|Rates", "payload", output));
    EXPECT_EQ(output, c.output);
  }
  // Both requests did reach the server, once each, so the failures come from its answers.
  EXPECT_EQ(server_.Requests().size(), 2u);
}

}  // namespace
