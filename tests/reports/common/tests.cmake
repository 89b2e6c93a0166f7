# Reads the reports of one reading back with the spreadsheet reader and the PDF tools (also
# for tst_summertimereadings, which shares the program).
corvane_suite_program(tst_reportagreement program)
target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../pdf)
