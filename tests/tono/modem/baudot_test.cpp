#include "tono/modem/baudot.h"

#include <gtest/gtest.h>

#include <string>

namespace tono::modem {
namespace {

std::string RoundTrip(const std::string& text, bool tx_usos, bool rx_usos, int* codes = nullptr) {
  BaudotEncoder enc(tx_usos);
  BaudotDecoder dec(rx_usos);
  std::string out;
  int count = 0;
  for (char c : text) {
    uint8_t code[2];
    const int n = enc.Encode(c, code);
    count += n;
    for (int i = 0; i < n; ++i) {
      if (const char d = dec.Decode(code[i]); d != 0) out += d;
    }
  }
  if (codes != nullptr) *codes = count;
  return out;
}

TEST(Baudot, EveryCharacterOfTheAlphabetComesBack) {
  const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789-'8,!:(+)#?&./=\r\n";
  EXPECT_EQ(RoundTrip(all, false, false), all);
  EXPECT_EQ(RoundTrip("cq de dl1abc", false, false), "CQ DE DL1ABC");
}

TEST(Baudot, ShiftsOnlyWhereTheTextChanges) {
  int codes = 0;
  // LTRS is assumed at the start: "A1 2B" = A FIGS 1 SP 2 LTRS B.
  EXPECT_EQ(RoundTrip("A1 2B", false, false, &codes), "A1 2B");
  EXPECT_EQ(codes, 7);
}

TEST(Baudot, UnshiftOnSpace) {
  struct Case {
    bool tx_usos, rx_usos;
    const char* expect;
  };
  // A receiver that unshifts on space reads the figures after a space as letters unless
  // the sender shifts again; a sender that knows this does.
  const Case cases[] = {{false, false, "599 599"},
                        {false, true, "599 TOO"},
                        {true, true, "599 599"},
                        {true, false, "599 599"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundTrip("599 599", c.tx_usos, c.rx_usos), c.expect)
        << "tx " << c.tx_usos << " rx " << c.rx_usos;
  }
}

TEST(Baudot, CharactersWithoutACodeAreNotSent) {
  BaudotEncoder enc;
  uint8_t code[2];
  for (char c : std::string("$;\"@*%\t")) EXPECT_EQ(enc.Encode(c, code), 0) << c;
  EXPECT_EQ(enc.Encode('\0', code), 0);
}

TEST(Baudot, ShiftCodesAndEmptyPlacesPrintNothing) {
  BaudotDecoder dec;
  EXPECT_EQ(dec.Decode(kFigs), 0);
  EXPECT_EQ(dec.Decode(0x09), 0);  // who are you
  EXPECT_EQ(dec.Decode(0x01), '3');
  EXPECT_EQ(dec.Decode(kLtrs), 0);
  EXPECT_EQ(dec.Decode(0x01), 'E');
  EXPECT_EQ(dec.Decode(0x00), 0);
}

}  // namespace
}  // namespace tono::modem
