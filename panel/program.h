#pragma once
// The program's six windows, created once at start-up in their fixed order.

#include <memory>

namespace kinora {

class Dialogs;
class TAboutBox;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

class Program {
public:
    explicit Program(Dialogs& dialogs);
    ~Program();

    // Shows the graph and the main panel, the panel in front.
    void Show();

    TForm1& Form1() { return *form1_; }
    TForm2& Form2() { return *form2_; }
    TForm3& Form3() { return *form3_; }
    TAboutBox& AboutBox() { return *aboutBox_; }
    TForm4& Form4() { return *form4_; }
    TForm5& Form5() { return *form5_; }

private:
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TAboutBox> aboutBox_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
};

}  // namespace kinora
