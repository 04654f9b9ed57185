// The graph inside the whole editor: a row of each of four curve kinds is clicked on its page, the
// fade is stepped to its end on the editor's clock, and the window is written as a PNG under
// artefacts/ in the working directory (CTest runs in the build tree) for a look by eye.

#include <gtest/gtest.h>

#include "WindowTestAccess.h"
#include "WindowTestEditor.h"
#include "editor/ui/GraphRows.h"
#include "tests/sim/SimulatedUnit.h"

using namespace zelvano;

namespace
{
class GraphWindow : public ::testing::Test
{
protected:
    WindowTestAccess w() { return { *editor }; }

    PCMParameterGraph& graph()
    {
        auto* view = dynamic_cast<PCMParameterGraph*> (&w().graph());
        EXPECT_NE (view, nullptr);
        return *view;
    }

    // Walks the pages of the current parameter set for the first row the graph draws as kind; leaves
    // that page shown and returns the row, or null.
    zelvano::ParamRow* showPageWithRowOf (int kind)
    {
        auto& engine = editor->editableSession().engine();
        const auto pages = engine.getPages();
        for (const auto& page : pages)
        {
            editor->selectPage (page);
            const auto& rows = w().rows();
            const auto seen = graphRowsOf (rows);
            for (int i = 0; i < rows.size(); ++i)
                if (pcmGraph::pictureForRow (seen, i, engine.getModel()).state.kind == kind)
                    return rows[i];
        }
        return nullptr;
    }

    // The window as it is drawn, at its design size.
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    static void writePng (const juce::Image& image, const juce::String& name)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("artefacts");
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (image, stream));
    }

    pcmIo::ManualClock clock{ 10000.0 };
    sim::SimulatedUnit unit{ clock };
    windowTest::TestEditor editor{ unit, clock };
};

TEST_F (GraphWindow, ScreenshotsOfFourKindsInTheEditor)
{
    using pcmGraph::Kind;
    struct Case
    {
        int kind;
        double position; // where in its range the row's value is put before the click
        const char* file;
    };
    const Case cases[] = {
        { Kind::lowPass, 0.6, "graph_lowpass.png" },
        { Kind::lfo, 0.5, "graph_lfo.png" },
        { Kind::delayTaps, 0.3, "graph_delaytaps.png" },
        { Kind::level, 0.75, "graph_level.png" },
    };

    auto& view = graph();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        auto* row = showPageWithRowOf (c.kind);
        ASSERT_NE (row, nullptr) << "no row of kind " << c.kind << " in the start-up parameter set";
        const auto& def = row->getDefinition();
        SCOPED_TRACE ((def.page + " / " + def.name).toStdString());

        row->setRawValue (def.min + juce::roundToInt (c.position * (def.max - def.min)));
        row->mouseDown (windowTest::mouseAt (*row, 5.0f, 5.0f));
        EXPECT_EQ (view.getKey(), row->getKey());
        EXPECT_EQ (view.getValueText(), row->getValueText());

        // The click fades from the page's first picture; at 200 ms on the editor's clock it is over.
        clock.advance (PCMParameterGraph::fadeMs);
        view.timerCallback();
        EXPECT_FALSE (view.isTimerRunning());
        EXPECT_EQ (view.getBlend(), 1.0f);

        const auto& geometry = view.getGeometry();
        switch (c.kind)
        {
        case Kind::lowPass:
            EXPECT_EQ (geometry.ticks.size(), 5u);
            EXPECT_EQ (geometry.traces.size(), 1u);
            break;
        case Kind::lfo:
            EXPECT_EQ (geometry.traces.size(), 2u) << "centre line and waveform";
            break;
        case Kind::delayTaps:
            EXPECT_EQ (juce::String (geometry.leftWord) + "|" + geometry.rightWord, "DIRECT|TIME");
            break;
        case Kind::level:
            EXPECT_EQ (geometry.traces.size(), 36u);
            break;
        default:
            break;
        }

        const auto image = snapshot();
        ASSERT_EQ (image.getWidth(), MainComponent::designWidth);
        ASSERT_EQ (image.getHeight(), MainComponent::designHeight);

        // The plot's line colour lights the graph's strip.
        const auto strip = editor->getLocalArea (&view, view.getLocalBounds());
        int cyanInStrip = 0;
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                cyanInStrip += p.getBlue() > 200 && p.getGreen() > 170 && p.getRed() < 90 ? 1 : 0;
            }
        EXPECT_GT (cyanInStrip, 100);

        writePng (image, c.file);
    }
}

} // namespace
