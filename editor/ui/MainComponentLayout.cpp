/*
 * Lays out the window: resized() scales the host, places its direct children, then has the tab
 * buttons, the rows and the setup controls placed inside their own parents. The result depends on
 * the model and on the number of tabs and rows, so resized() has to run again when one of them
 * changes.
 */
#include "editor/ui/MainComponent.h"

namespace zelvano
{

// Every position is a constant of the fixed 688 x 720 design; the host is scaled as a whole.

namespace
{
int tabLines (int pageCount)
{
    // Rounds up to lines of four: 4 pages need one line, 5 need two. Zero pages still keep one
    // line.
    return juce::jmax (1, (pageCount + 3) / 4);
}
} // namespace

void MainComponent::resized()
{
    // Each axis has its own factor, so a window of other proportions stretches the drawing instead
    // of leaving borders.
    contentHost.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                            (float) getHeight() / (float) designHeight));
    contentHost.setBounds (0, 0, designWidth, designHeight);

    productLabel.setBounds (12, 8, 300, 30);
    channelCaption.setBounds (450, 5, 72, 14);
    channelValue.setBounds (450, 20, 72, 24);
    bankCaption.setBounds (530, 5, 72, 14);
    bankValue.setBounds (530, 20, 72, 24);
    programCaption.setBounds (610, 5, 72, 14);
    programValue.setBounds (610, 20, 72, 24);
    bankComboCaption.setBounds (12, 48, 110, 15);
    bankCombo.setBounds (12, 65, 110, 28);
    presetComboCaption.setBounds (130, 48, 132, 15);
    presetCombo.setBounds (130, 65, 132, 28);
    userPresetsButton.setBounds (270, 65, 85, 28);
    modelComboCaption.setBounds (363, 48, 96, 15);
    modelCombo.setBounds (363, 65, 96, 28);
    resendButton.setBounds (467, 65, 64, 28);
    dumpButton.setBounds (539, 65, 65, 28);
    setupButton.setBounds (632, 65, 56, 28);
    algorithmTitle.setBounds (24, 119, 250, 24);
    stateLabel.setBounds (380, 119, 295, 24);
    graph.setBounds (18, 142, 664, 119);
    machineCaption.setBounds (24, 264, 105, 14);
    machineCombo.setBounds (24, 279, 145, 28);
    algorithmCaption.setBounds (180, 264, 150, 14);
    algorithmCombo.setBounds (180, 279, 195, 28);

    // The lower start makes room for the machine and algorithm combos, which end at y 307.
    const int top = isSoftRowModel() ? 314 : 266;
    const int lines = tabLines (tabButtons.size());
    tabBar.setBounds (12, top, 676, 27 * lines + 4);
    // The tab lines cancel out, so the area ends at y 672 in every case. With top 266 and one line
    // it starts at 301 and is 371 high.
    rowArea.setBounds (12, top + 27 * lines + 8, 676, 664 - top - 27 * lines);
    versionLabel.setBounds (12, 683, 676, 20);
    // The 32 px difference equals the offset d in layoutSetupPanel(); change both together.
    setupPanel.setBounds (115, 80, 470, engine.isPcm70() ? 587 : 555);

    // Positions in here are relative to tabBar, rowArea and setupPanel, so the shift below carries
    // them along with their parents.
    layoutTabsAndRows();
    layoutSetupPanel();

    // The whole layout sits 6 px left of the constants above; every child was placed just now,
    // so the shift never accumulates.
    for (auto* child : contentHost.getChildren())
        child->setTopLeftPosition (child->getX() - 6, child->getY());
}

void MainComponent::layoutTabsAndRows()
{
    // Three gaps of 4 px: (676 - 12) / 4 gives 166. The fifth tab starts the second line at x 0, y
    // 27.
    const int w = (tabBar.getWidth() - 12) / 4;
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setBounds ((w + 4) * (i % 4), 27 * (i / 4), w, 25);

    const int n = rows.size();
    // Without rows, lines would be 0 and the division below would fail.
    if (n == 0)
        return;

    // Three rows to a line, rounded up: 7 rows take 3 lines. Four lines at most, so the grid has
    // room for twelve.
    const int lines = juce::jmin (4, (n + 2) / 3);
    const int rowHeight = rowArea.getHeight() / lines;
    const int rowWidth = rowArea.getWidth() / 3;
    for (int i = 0; i < n; ++i)
        rows[i]->setBounds ((i % 3) * rowWidth, (i / 3) * rowHeight, rowWidth, rowHeight);
}

void MainComponent::layoutSetupPanel()
{
    // Moves everything from the sync button down, to clear the firmware combo at y 246 to 274.
    const int d = engine.isPcm70() ? 32 : 0;

    backButton.setBounds (350, 16, 100, 30);
    midiInCaption.setBounds (20, 62, 430, 18);
    midiInCombo.setBounds (20, 82, 430, 30);
    midiOutCaption.setBounds (20, 127, 430, 18);
    midiOutCombo.setBounds (20, 147, 430, 30);
    deviceIdCaption.setBounds (20, 192, 120, 18);
    deviceIdCombo.setBounds (20, 212, 120, 30);
    refreshButton.setBounds (155, 212, 90, 30);
    connectButton.setBounds (255, 212, 95, 30);
    firmwareCaption.setBounds (20, 251, 115, 20);
    firmwareCombo.setBounds (140, 246, 310, 28);
    syncButton.setBounds (20, 260 + d, 430, 34);
    progressBar.setBounds (20, 304 + d, 430, 22);
    statusLabel.setBounds (20, 483 + d, 430, 56);
}

} // namespace zelvano
