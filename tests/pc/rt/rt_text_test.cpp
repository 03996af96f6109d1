// The run-time's Text variables: CR LF lines, Ctrl-Z, Append, the direction checks.
#include "pc/rt/files.h"
#include "tests/pc/dos/dos_fixture.h"

namespace dostest {
namespace {

using pc::rt::IOResult;
using pc::rt::Text;

TEST_F(DosTest, WriteLineEndsLinesWithCrLf) {
  Text t;
  t.Assign("OUT.TXT");
  t.Rewrite();
  t.WriteLine("first");
  const std::string longer(300, 'x');  // more than one buffer
  t.Write(longer);
  t.WriteLine();
  // Write passes Ctrl-Z through as an ordinary character, and Close adds none of its own, so the
  // file ends with just this one.
  t.Write("\x1A");
  t.Close();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Get("OUT.TXT"), "first\r\n" + longer + "\r\n\x1A");
}

TEST_F(DosTest, ReadsLinesUpToCtrlZ) {
  // CR LF, a bare LF and a bare CR each end one line, so the two CR LF pairs in a row give the
  // empty fifth line. Ctrl-Z ends "last" without a line end.
  Put("in.txt", "one\r\ntwo\nthree\rfour\r\n\r\nlast\x1Atrailing junk");
  Text t;
  t.Assign("IN.TXT");
  t.Reset();
  ASSERT_EQ(IOResult(), 0);
  std::vector<std::string> lines;
  while (!t.Eof()) lines.push_back(t.ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
  EXPECT_EQ(t.ReadChar(), '\x1A');
  EXPECT_EQ(t.ReadChar(), '\x1A');  // never read past
  EXPECT_TRUE(t.Eoln());
  t.Close();
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(DosTest, ReadCharAndEolnWithoutCtrlZ) {
  Put("c.txt", "ab\r\n");
  Text t;
  t.Assign("c.txt");
  t.Reset();
  EXPECT_FALSE(t.Eoln());
  EXPECT_EQ(t.ReadChar(), 'a');
  EXPECT_EQ(t.ReadChar(), 'b');
  EXPECT_TRUE(t.Eoln());
  EXPECT_FALSE(t.Eof());
  // ReadChar hands out CR and LF one by one, so Eoln is already true before the CR while Eof stays
  // false until the LF is taken.
  EXPECT_EQ(t.ReadChar(), '\r');
  EXPECT_EQ(t.ReadChar(), '\n');
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.ReadChar(), '\x1A');
  t.Close();
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(DosTest, AppendWritesOverAnEndingCtrlZ) {
  Put("dorv.log", "old line\r\n\x1A");
  Text t;
  t.Assign("DORV.LOG");
  t.Append();
  ASSERT_EQ(IOResult(), 0);
  t.WriteLine("new line");
  t.Close();
  EXPECT_EQ(IOResult(), 0);
  // The old text keeps its 10 bytes, and the "n" of "new line" lands at offset 10, where the
  // Ctrl-Z stood.
  EXPECT_EQ(Get("dorv.log"), "old line\r\nnew line\r\n");

  t.Append();  // no Ctrl-Z now: the lines go behind
  t.WriteLine("third");
  t.Close();
  EXPECT_EQ(Get("dorv.log"), "old line\r\nnew line\r\nthird\r\n");

  Text missing;
  missing.Assign("NONE.LOG");
  missing.Append();
  EXPECT_EQ(IOResult(), 2);  // the caller creates it then
}

TEST_F(DosTest, TextDirectionAndStateErrors) {
  Put("in.txt", "x");
  Text in;
  in.Assign("IN.TXT");
  in.Reset();
  // A refused call leaves the file open, but its result must be read before the next operation, or
  // the Rewrite below would do nothing.
  in.Write("no");
  EXPECT_EQ(IOResult(), 105);
  Text out;
  out.Assign("OUT.TXT");
  out.Rewrite();
  out.ReadLine();
  EXPECT_EQ(IOResult(), 104);
  out.Close();
  out.Close();
  EXPECT_EQ(IOResult(), 103);
  in.Close();
  Text never;
  never.Rewrite();
  EXPECT_EQ(IOResult(), 102);
  Text missing;
  missing.Assign("NONE.TXT");
  missing.Reset();
  EXPECT_EQ(IOResult(), 2);
  // The 2 from Reset has been read, so this read on a closed file sets its own 103 and still
  // returns Ctrl-Z.
  EXPECT_EQ(missing.ReadChar(), '\x1A');
  EXPECT_EQ(IOResult(), 103);
}

TEST_F(DosTest, EmptyNameIsTheConsole) {
  Text out;
  out.Assign("");
  out.Rewrite();
  out.WriteLine("<<< End >>>");
  EXPECT_EQ(console.out, "<<< End >>>\r\n");  // written at once
  out.Close();
  EXPECT_EQ(IOResult(), 0);

  console.input = {"typed"};
  Text in;
  in.Assign("");
  in.Reset();
  EXPECT_EQ(in.ReadLine(), "typed");
  // The console had one line queued, so its end shows once that line is read.
  EXPECT_TRUE(in.Eof());

  pc::rt::WriteStdout("last line\r\n");
  pc::rt::SetIOResult(5);  // the last lines go out even with a result pending
  pc::rt::WriteStderr("error");
  EXPECT_EQ(console.out, "<<< End >>>\r\nlast line\r\n");
  EXPECT_EQ(console.err, "error");
  // WriteStderr neither heeds nor clears the pending 5.
  EXPECT_EQ(IOResult(), 5);
}

}  // namespace
}  // namespace dostest
