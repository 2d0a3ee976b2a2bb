#pragma once
// The program's six windows, created once at start-up in their fixed order.

#include <memory>

namespace kinora {

class AboutBox;
class Dialogs;
class GraphWindow;
class InstructionsWindow;
class MainPanel;
class ProgressWindow;
class ReportWindow;

class Program {
public:
    explicit Program(Dialogs& dialogs);
    ~Program();

    // Shows the graph and the main panel, the panel in front.
    void Show();

    MainPanel& Panel() { return *panel_; }
    GraphWindow& Graph() { return *graph_; }
    ProgressWindow& Progress() { return *progress_; }
    AboutBox& About() { return *about_; }
    ReportWindow& Report() { return *report_; }
    InstructionsWindow& Instructions() { return *instructions_; }

private:
    std::unique_ptr<MainPanel> panel_;
    std::unique_ptr<GraphWindow> graph_;
    std::unique_ptr<ProgressWindow> progress_;
    std::unique_ptr<AboutBox> about_;
    std::unique_ptr<ReportWindow> report_;
    std::unique_ptr<InstructionsWindow> instructions_;
};

}  // namespace kinora
