# block 0

945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
# block 40

0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
# block 80

  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
# block 120

66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
# block 160

+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
# block 200

66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
# block 240

-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
0x41 0
-2 0
-1
+7 +0
  12	0
945 0
66 x
66 0 Greek capital
66-1
