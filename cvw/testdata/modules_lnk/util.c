/* utilities */
int helper(int n)   /* doubles n */
{
	return n * 2;
}
