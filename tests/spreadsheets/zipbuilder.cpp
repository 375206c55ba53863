/*
 * Builds a minimal spreadsheet package as a ZIP archive. The workbook part lists one sheet entry
 * per element of sheetData, and each element becomes its own worksheet part wrapped in sheetData.
 * Shared-string and style parts are added only when their text is non-empty. Every part is added
 * deflated through ZipBuilder, whose Build writes the archive.
 */
#include "tests/spreadsheets/zipbuilder.h"

namespace lorvane::sheettest {

std::string MinimalXlsx(const std::vector<std::string>& sheetData, const std::string& sharedStrings,
                        const std::string& styles, const std::string& workbookPr) {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    std::string sheets;
    for (size_t i = 0; i < sheetData.size(); ++i)
        sheets += "<sheet name=\"Sheet" + std::to_string(i + 1) + "\" sheetId=\"" + std::to_string(i + 1) + "\"/>";
    ZipBuilder zip;
    zip.Add("xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + ">" + workbookPr +
                                   "<sheets>" + sheets + "</sheets></workbook>");
    for (size_t i = 0; i < sheetData.size(); ++i)
        zip.Add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                "<worksheet " + ns + "><sheetData>" + sheetData[i] + "</sheetData></worksheet>");
    if (!sharedStrings.empty()) zip.Add("xl/sharedStrings.xml", "<sst " + ns + ">" + sharedStrings + "</sst>");
    if (!styles.empty()) zip.Add("xl/styles.xml", "<styleSheet " + ns + ">" + styles + "</styleSheet>");
    return zip.Build();
}

}  // namespace lorvane::sheettest
