# In-process tests of the global scan windows, with screenshots in <build>/screenshots.
set(global_windows_tests
  GuiGlobalFileList:file_list_view_test
  GuiGlobalStartPage:global_start_page_test
  GuiGlobalStatusPage:global_status_page_test
  GuiGlobalReportStatics:report_statics_test
  GuiGlobalReportPage:global_affix_page_test
  GuiGlobalDetailDialog:global_detail_context_test
  GuiGlobalTipFrm:global_tip_frm_test)
foreach(entry ${global_windows_tests})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 test)
  list(GET parts 1 source)
  torvane_add_gtest(${test} GUI TIMEOUT 120 SOURCES cloud/tests/${source}.cpp ${TORVANE_DIALOG_RESOURCES}
    LIBS TorvaneGui)
  target_compile_definitions(${test} PRIVATE GLOBAL_SHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endforeach()
