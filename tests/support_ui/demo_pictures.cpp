#include "demo_pictures.h"

void FillDemoPictures(TCustomImageList& images) {
    const int s = 64;
    auto make = [&](auto draw) {
        TBitmap b(s, s);
        draw(b);
        images.Add(b);
    };
    make([](TBitmap& b) {  // program: a folder with an arrow
        b.FillRoundRect(4, 14, 56, 42, 6, 0xFF2F6DB5);
        b.FillRoundRect(4, 8, 24, 12, 4, 0xFF2F6DB5);
        b.FillPolygon({{22, 24}, {42, 35}, {22, 46}}, 0xFFFFFFFF);
    });
    make([](TBitmap& b) { b.FillPolygon({{16, 8}, {56, 32}, {16, 56}}, 0xFF2E9E3F); });            // start
    make([](TBitmap& b) { b.FillRoundRect(12, 12, 40, 40, 4, 0xFFC8312B); });                       // stop
    make([](TBitmap& b) {                                                                          // ip
        b.DrawEllipse(8, 8, 48, 48, 5, 0xFF2F6DB5);
        b.DrawLine(8, 32, 56, 32, 4, 0xFF2F6DB5);
        b.DrawLine(32, 8, 32, 56, 4, 0xFF2F6DB5);
    });
    make([](TBitmap& b) {  // settings
        b.FillEllipse(10, 10, 44, 44, 0xFF6B6B6B);
        b.FillEllipse(24, 24, 16, 16, 0xFFFFFFFF);
    });
    make([](TBitmap& b) {  // help
        b.FillEllipse(6, 6, 52, 52, 0xFF2F6DB5);
        b.DrawText(L"?", 6, 6, 52, 52, 38, true, 0xFFFFFFFF);
    });
    make([](TBitmap& b) {  // about
        b.FillEllipse(6, 6, 52, 52, 0xFF3B8ED0);
        b.DrawText(L"i", 6, 6, 52, 52, 38, true, 0xFFFFFFFF);
    });
    make([](TBitmap& b) { b.DrawEllipse(8, 8, 48, 48, 6, 0xFF7A4FB5); });                        // home page
    make([](TBitmap& b) { b.FillRect(8, 28, 48, 8, 0xFF808080); });                              // unused
    make([](TBitmap& b) {                                                                          // exit
        b.DrawLine(14, 14, 50, 50, 9, 0xFFC8312B);
        b.DrawLine(50, 14, 14, 50, 9, 0xFFC8312B);
    });
}
